#pragma once

#include <QColor>
#include <QString>
#include <QVector>

// The ten colour pairs of default avatars and of the sender names of group messages, and
// the rule that picks a pair from a text, so one id always shows in the same colours.
// Built on first use, read-only afterwards; safe on any thread.

// The strong colours: the icon of a default avatar, a sender's name.
const QVector<QColor> &defaultAvatarColors();
// The pale partner of each strong colour at the same index: the disc behind the icon.
const QVector<QColor> &defaultAvatarLightColors();

// The index of a text's colour pair: the sum of its UTF-16 units up to 0xFF, each read as a
// signed byte (units above 0xFF add nothing), taken modulo the number of colours. A
// negative sum (Latin-1 letters from U+0080) takes the non-negative remainder, so every
// text picks an entry of the lists.
int colorIndexForText(const QString &text);
