#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A titled panel whose content folds away under its header, stacked in a column of panels.
class VCollapsiblePanel : public QWidget {
    Q_OBJECT

public:
    VCollapsiblePanel(const QString& title, QWidget* parent = nullptr);
    void SetContent(QWidget* content);
    QWidget* Content() const { return content_; }
    bool IsCollapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed);

Q_SIGNALS:
    void Toggled(bool collapsed);

private:
    QToolButton* header_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    bool collapsed_ = false;
};
