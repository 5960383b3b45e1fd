/*
 * A modal dialog that edits the company's name and logo and the list of operators. The constructor
 * loads both stores from their files, and every show that the program itself triggers refills the
 * controls from those in-memory copies. Users live in the list widget as "name:title" lines; Add,
 * Edit, Save and Discard switch an editing mode, and editingIndex_ holds the row being edited, or
 * -1 for a new line. A picked logo only sets chosenLogo_ and the preview, and company_ and
 * operators_ change only when the dialog's Save has written copies of both without a VError. The
 * file chooser and the message reporter are std::function members, so they can be replaced.
 */
#include "configuration_window.h"

#include "app/header_panel.h"

#include "model/errors.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSvgWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Relative names handed to Load in the constructor and to Save in buttonSaveAllClick.
const QString kCompanyFile = QStringLiteral("company.info");
const QString kUsersFile = QStringLiteral("users.info");

// Builds one "*.<format>" pattern for each format QImageReader reports, joined by spaces, and adds
// an All Files entry; an empty string comes back when the user cancels.
QString DefaultLogoChooser(QWidget* parent)
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString filter = QStringLiteral("Pictures (%1);;All Files (*)").arg(patterns.join(QLatin1Char(' ')));
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Select the company logo"), QString(), filter);
}

// The toolbar is only the parent here; the caller still has to add the button with addWidget
// before it shows on the bar.
QToolButton* MakeToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TConfigurationWindow::TConfigurationWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TConfigurationWindow"));
    setWindowTitle(QStringLiteral("Configuration"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    resize(560, 440);

    // These defaults are set before any control exists, and the setters in the header can replace
    // them at any time after construction.
    chooseLogo_ = DefaultLogoChooser;
    reportMessage_ = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral("Configuration"), message); };

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));

    // Company Data.
    auto* company = new QWidget(pages_);
    company->setObjectName(QStringLiteral("TabCompany"));
    editCompanyName_ = new QLineEdit(company);
    editCompanyName_->setObjectName(QStringLiteral("editCompanyName"));
    editCompanyName_->setToolTip(QStringLiteral("Your company name here"));
    editCompanyName_->setPlaceholderText(QStringLiteral("Your company name here"));
    buttonLogoBrowse_ = new QPushButton(QStringLiteral("Browse..."), company);
    buttonLogoBrowse_->setObjectName(QStringLiteral("buttonLogoBrowse"));
    imageCompanyLogo_ = new QLabel(company);
    imageCompanyLogo_->setObjectName(QStringLiteral("imageCompanyLogo"));
    imageCompanyLogo_->setToolTip(QStringLiteral("Company's logo"));
    imageCompanyLogo_->setAlignment(Qt::AlignCenter);
    imageCompanyLogo_->setFrameShape(QFrame::StyledPanel);
    // With this floor the label has real room before the first layout pass, and ShowLogo then
    // scales into a sensible area.
    imageCompanyLogo_->setMinimumSize(200, 140);
    imageCompanyLogo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* logoRow = new QHBoxLayout();
    logoRow->addWidget(imageCompanyLogo_, 1);
    auto* browseColumn = new QVBoxLayout();
    browseColumn->addWidget(buttonLogoBrowse_);
    browseColumn->addStretch(1);
    logoRow->addLayout(browseColumn);
    auto* companyLayout = new QFormLayout(company);
    companyLayout->addRow(QStringLiteral("Company name:"), editCompanyName_);
    companyLayout->addRow(QStringLiteral("Company logo:"), logoRow);

    // Users Management.
    auto* users = new QWidget(pages_);
    users->setObjectName(QStringLiteral("TabUsers"));
    auto* listBar = new QToolBar(users);
    buttonAddUser_ = MakeToolButton(listBar, "buttonAddUser", QStringLiteral("Add"), QStringLiteral("Add a new user"));
    buttonDeleteUser_ = MakeToolButton(listBar, "buttonDeleteUser", QStringLiteral("Delete"), QStringLiteral("Delete the selected user"));
    buttonEditUser_ = MakeToolButton(listBar, "buttonEditUser", QStringLiteral("Edit"), QStringLiteral("Edit the selected user"));
    listBar->addWidget(buttonAddUser_);
    listBar->addWidget(buttonDeleteUser_);
    listBar->addWidget(buttonEditUser_);
    listBoxUsers_ = new QListWidget(users);
    listBoxUsers_->setObjectName(QStringLiteral("listBoxUsers"));
    editUserFullName_ = new QLineEdit(users);
    editUserFullName_->setObjectName(QStringLiteral("editUserFullName"));
    editUserFullName_->setToolTip(QStringLiteral("Full user name"));
    editUserTitle_ = new QLineEdit(users);
    editUserTitle_->setObjectName(QStringLiteral("editUserTitle"));
    editUserTitle_->setToolTip(QStringLiteral("User title"));
    toolBarSave_ = new QToolBar(users);
    toolBarSave_->setObjectName(QStringLiteral("toolBarSave"));
    auto* buttonSave = MakeToolButton(toolBarSave_, "buttonSave", QStringLiteral("Save"), QStringLiteral("Save changes"));
    auto* buttonDiscard = MakeToolButton(toolBarSave_, "buttonDiscard", QStringLiteral("Discard"), QStringLiteral("Discard changes"));
    toolBarSave_->addWidget(buttonSave);
    toolBarSave_->addWidget(buttonDiscard);
    auto* edits = new QFormLayout();
    edits->addRow(QStringLiteral("Full name:"), editUserFullName_);
    edits->addRow(QStringLiteral("Title:"), editUserTitle_);
    auto* usersLayout = new QVBoxLayout(users);
    usersLayout->addWidget(listBar);
    usersLayout->addWidget(listBoxUsers_, 1);
    usersLayout->addLayout(edits);
    usersLayout->addWidget(toolBarSave_);

    tabStandards_ = new QWidget(pages_);
    tabStandards_->setObjectName(QStringLiteral("TabStandards"));

    pages_->addTab(company, QStringLiteral("Company Data"));
    pages_->addTab(users, QStringLiteral("Users Management"));
    pages_->addTab(tabStandards_, QStringLiteral("Standards"));
    // Once the Standards page is hidden, both ShowPage overloads refuse it, so it cannot be
    // brought forward through this class.
    pages_->setTabVisible(StandardsPage, false);

    buttonCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    buttonCancel_->setObjectName(QStringLiteral("buttonCancel"));
    buttonSaveAll_ = new QPushButton(QStringLiteral("&Save"), this);
    buttonSaveAll_->setObjectName(QStringLiteral("buttonSaveAll"));
    // With auto-default off, neither button becomes the dialog's default, so pressing Enter in a
    // line edit presses neither Save nor Cancel.
    buttonSaveAll_->setAutoDefault(false);
    buttonCancel_->setAutoDefault(false);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(buttonCancel_);
    bottom->addWidget(buttonSaveAll_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(MakeHeaderPanel(this, QStringLiteral("Configuration"), QStringLiteral(":/art/toolbar/configuration.svg")));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(pages_, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);

    // itemClicked is connected, not selection changes, so moving through the list with the
    // keyboard does not fill the edit fields.
    connect(listBoxUsers_, &QListWidget::itemClicked, this, &TConfigurationWindow::listBoxUsersClick);
    connect(buttonAddUser_, &QToolButton::clicked, this, &TConfigurationWindow::buttonAddUserClick);
    connect(buttonDeleteUser_, &QToolButton::clicked, this, &TConfigurationWindow::buttonDeleteUserClick);
    connect(buttonEditUser_, &QToolButton::clicked, this, &TConfigurationWindow::buttonEditUserClick);
    connect(buttonSave, &QToolButton::clicked, this, &TConfigurationWindow::buttonSaveClick);
    connect(buttonDiscard, &QToolButton::clicked, this, &TConfigurationWindow::buttonDiscardClick);
    connect(buttonLogoBrowse_, &QPushButton::clicked, this, &TConfigurationWindow::buttonLogoBrowseClick);
    connect(buttonSaveAll_, &QPushButton::clicked, this, &TConfigurationWindow::buttonSaveAllClick);
    connect(buttonCancel_, &QPushButton::clicked, this, &TConfigurationWindow::buttonCancelClick);

    // Each store is loaded once here. FormShow copies the stores into the controls at every show,
    // and only buttonSaveAllClick replaces them.
    company_.Load(kCompanyFile);
    operators_.Load(kUsersFile);
    // This starts the dialog out of edit mode: the user fields are empty and disabled, and the
    // save bar is hidden.
    SetEditing(false);
}

void TConfigurationWindow::ShowPage(int page)
{
    // An index out of range, or one for a hidden tab, is ignored silently, and the current page
    // stays as it was.
    if (page >= 0 && page < pages_->count() && pages_->isTabVisible(page))
        pages_->setCurrentIndex(page);
}

bool TConfigurationWindow::ShowPage(const QString& caption)
{
    // The caption must match exactly, and the first visible tab that does is chosen.
    for (int i = 0; i < pages_->count(); ++i) {
        if (pages_->tabText(i) == caption && pages_->isTabVisible(i)) {
            pages_->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int TConfigurationWindow::CurrentPage() const
{
    return pages_->currentIndex();
}

bool TConfigurationWindow::IsSaveBarVisible() const
{
    // isHidden reflects setVisible alone. isVisible would also report false while the dialog
    // itself is closed, so this check works before the dialog is shown.
    return !toolBarSave_->isHidden();
}

QImage TConfigurationWindow::PreviewImage() const
{
    return preview_;
}

void TConfigurationWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Refilling only on non-spontaneous ones keeps unsaved edits through a minimize and
    // restore.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TConfigurationWindow::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the label has its new geometry, and then the unscaled preview_
    // is scaled again to fit it.
    QDialog::resizeEvent(event);
    ShowLogo(preview_);
}

// Any unsaved edits from an earlier showing are lost here, because every control is rebuilt from
// company_ and operators_.
void TConfigurationWindow::FormShow()
{
    // A logo picked in a showing that was cancelled must not slip into the next Save.
    chosenLogo_.clear();
    editCompanyName_->setText(company_.GetName());
    const QString stored = company_.GetLogoPath(false);
    // An empty path, or a file that does not load as an image, gives a null QImage, and the label
    // then shows "(no logo)".
    ShowLogo(stored.isEmpty() ? QImage() : QImage(stored));
    listBoxUsers_->clear();
    listBoxUsers_->addItems(operators_.GetUsers(false));
    editingIndex_ = -1;
    SetEditing(false);
}

// preview_ keeps the image at full size, so later resizes scale from the original rather than from
// a pixmap that was already shrunk.
void TConfigurationWindow::ShowLogo(const QImage& image)
{
    preview_ = image;
    if (image.isNull()) {
        imageCompanyLogo_->setPixmap(QPixmap());
        imageCompanyLogo_->setText(QStringLiteral("(no logo)"));
        return;
    }
    // Example: label contents of 300x200 leave 292x192 of room, and an 800x400 logo scales to
    // 292x146. expandedTo keeps the size at least 16x16 while the label is still tiny.
    const QSize room = imageCompanyLogo_->contentsRect().size() - QSize(8, 8);
    imageCompanyLogo_->setPixmap(QPixmap::fromImage(image.scaled(room.expandedTo(QSize(16, 16)), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
}

void TConfigurationWindow::SetEditing(bool editing)
{
    // Leaving edit mode clears the fields, so a disabled field never shows stale text. Entering
    // edit mode keeps whatever the caller has just put there.
    if (!editing) {
        editUserFullName_->clear();
        editUserTitle_->clear();
    }
    editUserFullName_->setEnabled(editing);
    editUserTitle_->setEnabled(editing);
    toolBarSave_->setVisible(editing);
}

void TConfigurationWindow::listBoxUsersClick()
{
    // The fields are filled even outside edit mode, where they stay disabled, so a click shows the
    // user without letting them change it.
    const int row = listBoxUsers_->currentRow();
    if (row < 0)
        return;
    // Only the first ":" separates: a title may hold more of them. A line without one is all name.
    const QString line = listBoxUsers_->item(row)->text();
    // Example: "Operator One:Lead: Lab" gives the name "Operator One" and the title "Lead: Lab".
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    editUserFullName_->setText(colon < 0 ? line : line.left(colon));
    editUserTitle_->setText(colon < 0 ? QString() : line.mid(colon + 1));
}

void TConfigurationWindow::buttonAddUserClick()
{
    // An index of -1 makes buttonSaveClick append a new line instead of replacing one.
    editingIndex_ = -1;
    editUserFullName_->clear();
    editUserTitle_->clear();
    SetEditing(true);
    editUserFullName_->setFocus();
}

void TConfigurationWindow::buttonEditUserClick()
{
    // With no current row, listBoxUsersClick returns early and editingIndex_ becomes -1, so Save
    // then appends a line just as Add does.
    listBoxUsersClick();
    editingIndex_ = listBoxUsers_->currentRow();
    SetEditing(true);
    editUserFullName_->setFocus();
}

void TConfigurationWindow::buttonSaveClick()
{
    // Only the name is trimmed; the title is stored exactly as typed.
    const QString name = editUserFullName_->text().trimmed();
    // The name ends at the first ":" of the stored line, so it can hold none.
    if (name.isEmpty() || name.contains(QLatin1Char(':'))) {
        reportMessage_(name.isEmpty() ? QStringLiteral("Enter the user's full name.")
                                      : QStringLiteral("The full name cannot contain \":\"."));
        editUserFullName_->setFocus();
        return;
    }
    // Example: the name "Operator One" with the title "Lead" gives "Operator One:Lead". An empty
    // title still writes the trailing colon.
    const QString line = name + QLatin1Char(':') + editUserTitle_->text();
    // An index that no longer names a row falls through to appending, so the edit is still kept.
    if (editingIndex_ >= 0 && editingIndex_ < listBoxUsers_->count())
        listBoxUsers_->item(editingIndex_)->setText(line);
    else
        listBoxUsers_->addItem(line);
    // These changes touch only the list widget; nothing reaches operators_ or the file until the
    // dialog's Save.
    editingIndex_ = -1;
    SetEditing(false);
}

void TConfigurationWindow::buttonDiscardClick()
{
    // The list is left as it was, and the fields are cleared and disabled.
    editingIndex_ = -1;
    SetEditing(false);
}

void TConfigurationWindow::buttonDeleteUserClick()
{
    const int row = listBoxUsers_->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here. The stored users
    // change only on the dialog's Save.
    delete listBoxUsers_->takeItem(row);
    // The row being edited may have moved or gone.
    if (editingIndex_ == row)
        buttonDiscardClick();
    else if (editingIndex_ > row)
        --editingIndex_;
}

void TConfigurationWindow::buttonLogoBrowseClick()
{
    // An empty path, meaning the chooser was cancelled, changes nothing.
    const QString path = chooseLogo_(this);
    if (path.isEmpty())
        return;
    const QImage image(path);
    // For a file that does not read as an image, both chosenLogo_ and the preview keep their
    // earlier values.
    if (image.isNull()) {
        reportMessage_(QStringLiteral("%1: the file is no picture that can be read. The logo stays as it was.").arg(path));
        return;
    }
    // Only the path is remembered. The file itself is handed to the store only when the dialog is
    // saved.
    chosenLogo_ = path;
    ShowLogo(image);
}

void TConfigurationWindow::buttonSaveAllClick()
{
    // The rows are saved in their on-screen order, and each row is one "name:title" line.
    QStringList lines;
    for (int i = 0; i < listBoxUsers_->count(); ++i)
        lines << listBoxUsers_->item(i)->text();
    // Worked on copies, so a failure leaves the stores in memory as they were.
    VCompanyInformation company = company_;
    VUsersInformation operators = operators_;
    company.SetName(editCompanyName_->text());
    operators.SetUsers(lines);
    try {
        // The steps run in this order: the logo is set, the company file is written, then the
        // users file is written. A VError at any step stops the rest and is reported.
        company.SetLogo(chosenLogo_);
        company.Save(kCompanyFile);
        operators.Save(kUsersFile);
    } catch (const VError& error) {
        reportMessage_(error.Message());
        return;
    }
    company_ = company;
    operators_ = operators;
    // The dialog closes as Accepted only after both stores have been written and adopted.
    accept();
}

void TConfigurationWindow::buttonCancelClick()
{
    // Nothing is written here, and the next show refills every control from the stores, which
    // remain unchanged.
    reject();
}
