#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The frame with a drop shadow drawn around the preview's paper, and the screen's pixel units it needs.
namespace fx {

// Sets the frame colours (the first time) and the screen's twips per pixel (every time).
void InitFx();
int TwipsPerPixelX();
int TwipsPerPixelY();
// The pixel units used for the frame: the twips per pixel, except that 12 counts as 15.
int UnitX();
int UnitY();

// Draws the drop-shadow frame (the one style the program uses) around a rectangle given in twips of the backdrop,
// offset pixels outside it, with the given pen width.
void DrawFrame(QPainter &painter, const QRect &controlTwips, int offset = 0, int penWidth = 1);

} // namespace fx
