#pragma once

#include "config/company_information.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;

// The company's name and logo and the operators the report offers. Edits stay in the controls
// until "Save" writes both stores; "Cancel" writes nothing.
class TConfigurationWindow : public QDialog {
    Q_OBJECT

public:
    explicit TConfigurationWindow(QWidget* parent = nullptr);

    enum Page { CompanyPage = 0, UsersPage = 1, StandardsPage = 2 };
    void ShowPage(int page);
    int CurrentPage() const;
    // Selects a visible page by its caption; false when there is none such.
    bool ShowPage(const QString& caption);

    // Seams for tests: the logo's open dialog and the message boxes.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void SetLogoChooser(FileChooser chooser) { chooseLogo_ = std::move(chooser); }
    void SetMessageReporter(std::function<void(const QString&)> reporter) { reportMessage_ = std::move(reporter); }

    int EditingIndex() const { return editingIndex_; }
    const QString& ChosenLogo() const { return chosenLogo_; }
    bool IsSaveBarVisible() const;
    // The logo the preview shows; null when there is none.
    QImage PreviewImage() const;

    QLineEdit* EditCompanyName() const { return editCompanyName_; }
    QListWidget* ListBoxUsers() const { return listBoxUsers_; }
    QLineEdit* EditUserFullName() const { return editUserFullName_; }
    QLineEdit* EditUserTitle() const { return editUserTitle_; }

public Q_SLOTS:
    void listBoxUsersClick();
    void buttonAddUserClick();
    void buttonEditUserClick();
    void buttonSaveClick();
    void buttonDiscardClick();
    void buttonDeleteUserClick();
    void buttonLogoBrowseClick();
    void buttonSaveAllClick();
    void buttonCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void SetEditing(bool editing);
    void ShowLogo(const QImage& image);

    int editingIndex_ = -1;
    QString chosenLogo_;
    QImage preview_;
    VCompanyInformation company_;
    VUsersInformation operators_;
    FileChooser chooseLogo_;
    std::function<void(const QString&)> reportMessage_;

    QTabWidget* pages_ = nullptr;
    QWidget* tabStandards_ = nullptr;
    QLineEdit* editCompanyName_ = nullptr;
    QPushButton* buttonLogoBrowse_ = nullptr;
    QLabel* imageCompanyLogo_ = nullptr;
    QToolButton* buttonAddUser_ = nullptr;
    QToolButton* buttonDeleteUser_ = nullptr;
    QToolButton* buttonEditUser_ = nullptr;
    QListWidget* listBoxUsers_ = nullptr;
    QLineEdit* editUserFullName_ = nullptr;
    QLineEdit* editUserTitle_ = nullptr;
    QToolBar* toolBarSave_ = nullptr;
    QPushButton* buttonCancel_ = nullptr;
    QPushButton* buttonSaveAll_ = nullptr;
};
