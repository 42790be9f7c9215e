#pragma once

class QWidget;

// The style sheet's background, border and radius of a plain QWidget subclass, which Qt
// draws only for QWidget itself unless the subclass asks in its paint event. GUI thread.
namespace StyledBackground {

void draw(QWidget *widget);

} // namespace StyledBackground
