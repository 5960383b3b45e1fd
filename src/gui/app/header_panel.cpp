/*
 * Builds a header band with a title and a picture. Its background takes the parent's Base colour,
 * and the title uses a bold font 1.6 times the usual size. A stretch pushes the 40 x 40 SVG
 * picture to the right edge.
 */
#include "header_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSvgWidget>
#include <QWidget>

QWidget* MakeHeaderPanel(QWidget* parent, const QString& title, const QString& picture)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("PanelHeader"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    // setAutoFillBackground paints with the Window role, so the Base colour is copied into that
    // role.
    palette.setColor(QPalette::Window, parent->palette().color(QPalette::Base));
    header->setPalette(palette);
    auto* label = new QLabel(title, header);
    label->setObjectName(QStringLiteral("LabelTitle"));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    auto* image = new QSvgWidget(picture, header);
    image->setObjectName(QStringLiteral("ImageHeader"));
    image->setFixedSize(40, 40);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(image);
    return header;
}
