#pragma once

#include <QString>

// A file or avatar URL as a record keeps it. Reading gives the text passed through the
// file-server host table; a copy holds that rewritten text, so a copied record carries
// its URLs rewritten without a hand-written copy of the record. Value type; any thread.
class FileServerUrl
{
public:
    FileServerUrl() = default;
    // Implicit, so that setters and readers store text as they did.
    FileServerUrl(const QString &url) : m_url(url) {}
    FileServerUrl(const FileServerUrl &other) : m_url(other.rewritten()) {}
    FileServerUrl &operator=(const FileServerUrl &other)
    {
        m_url = other.rewritten();
        return *this;
    }
    FileServerUrl &operator=(const QString &url)
    {
        m_url = url;
        return *this;
    }

    // The stored text with every looked-for file-server host replaced.
    QString rewritten() const;
    // The text as it was given.
    const QString &stored() const { return m_url; }
    bool isEmpty() const { return m_url.isEmpty(); }
    void clear() { m_url.clear(); }

private:
    QString m_url;
};
