// A window that drags the files named on its command line, as a file manager would; the
// README's drag-and-drop screenshot is taken with it under Xvfb.
//   gridscope-drag-source FILE...
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class VDragSource : public QLabel {
public:
    explicit VDragSource(QList<QUrl> urls) : urls_(std::move(urls))
    {
        QStringList names;
        for (const QUrl& url : urls_)
            names << QFileInfo(url.toLocalFile()).fileName();
        setText(QStringLiteral("Drag: ") + names.join(QStringLiteral(", ")));
        setMargin(16);
        setWindowTitle(QStringLiteral("Files"));
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        auto* data = new QMimeData();
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& argument : QApplication::arguments().mid(1))
        urls << QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
    VDragSource source(urls);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
