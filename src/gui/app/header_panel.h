#pragma once

#include <QString>

class QWidget;

// The white band at the top of the wizards and the configuration window: a large bold title on
// the left, a 40 x 40 picture (an SVG resource) on the right.
QWidget* MakeHeaderPanel(QWidget* parent, const QString& title, const QString& picture);
