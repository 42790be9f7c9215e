#pragma once

#include "model/sticker/StickerPackage.h"
#include "model/sticker/StickerPackageRequest.h"
#include "runtime/AbstractData.h"

#include <QList>
#include <QMetaType>

// The answer to one StickerPackageRequest: the request and the page of packages.
class StickerPackageResponse : public AbstractData
{
public:
    StickerPackageResponse() = default;

    // Clears the request and empties the list.
    void clear() override;
    // True when the request is empty or no package came.
    bool isEmpty() const override;

    StickerPackageRequest request() const { return m_request; }
    // Copies type, offset and count.
    void setRequest(const StickerPackageRequest &request) { m_request = request; }
    int type() const { return m_request.type(); }
    void setType(int type) { m_request.setType(type); }
    int offset() const { return m_request.offset(); }
    void setOffset(int offset) { m_request.setOffset(offset); }
    int count() const { return m_request.count(); }
    void setCount(int count) { m_request.setCount(count); }
    QList<StickerPackage> packages() const { return m_packages; }
    void setPackages(const QList<StickerPackage> &packages) { m_packages = packages; }

private:
    StickerPackageRequest m_request;
    QList<StickerPackage> m_packages;
};

Q_DECLARE_METATYPE(StickerPackageResponse)
