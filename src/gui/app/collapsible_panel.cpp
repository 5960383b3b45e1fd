/*
 * Builds a panel whose checkable header button shows or hides one content widget. A click calls
 * SetCollapsed, which keeps the check state, arrow, content visibility and vertical size policy in
 * step, then emits Toggled.
 */
#include "collapsible_panel.h"

#include <QToolButton>
#include <QVBoxLayout>

VCollapsiblePanel::VCollapsiblePanel(const QString& title, QWidget* parent)
    : QWidget(parent), header_(new QToolButton(this)), layout_(new QVBoxLayout(this))
{
    header_->setText(title);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; text-align: left; padding: 4px; }"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addWidget(header_);
    // clicked passes the new checked state, so checked means expanded, and unchecking the header
    // collapses the panel.
    connect(header_, &QToolButton::clicked, this, [this](bool expanded) { SetCollapsed(!expanded); });
}

void VCollapsiblePanel::SetContent(QWidget* content)
{
    content_ = content;
    layout_->addWidget(content, 1);
    content->setVisible(!collapsed_);
}

void VCollapsiblePanel::SetCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    header_->setChecked(!collapsed);
    header_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    if (content_)
        content_->setVisible(!collapsed);
    // When collapsed, the panel takes a fixed height and stops claiming spare space from the
    // column it sits in.
    setSizePolicy(QSizePolicy::Preferred, collapsed ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    Q_EMIT Toggled(collapsed);
}
