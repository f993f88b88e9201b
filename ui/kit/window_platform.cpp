// SPDX-License-Identifier: GPL-3.0-or-later
// WindowPlatform: QFileDialog, QMessageBox and a throttled event pump.
#include "ui/kit/window_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>

#include "ui/kit/cp1252.h"

namespace kavrell::ui {

namespace {

constexpr qsizetype kKissNameBuffer = 2048;
// A KISS batch pumps after every frame; letting events run more often than
// this only slows the load down without any visible difference.
constexpr qint64 kPumpIntervalMs = 10;
// A text log lets events run only this often: enough to keep the window
// painted and answering, rarely enough that the decoding hardly notices.
constexpr qint64 kTextPumpIntervalMs = 50;

const QString kLastFolderKey = QStringLiteral("dialogs/lastFolder");

// A load shows the busy cursor; a dialog or message box on top of it gets
// the ordinary one back while it is open.
class OrdinaryCursor {
public:
    OrdinaryCursor() : m_pushed(QGuiApplication::overrideCursor() != nullptr) {
        if (m_pushed) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~OrdinaryCursor() {
        if (m_pushed) QGuiApplication::restoreOverrideCursor();
    }
    OrdinaryCursor(const OrdinaryCursor&) = delete;
    OrdinaryCursor& operator=(const OrdinaryCursor&) = delete;

private:
    bool m_pushed;
};

}  // namespace

std::string NativePath(const QString& path) { return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString(); }

QString LastFileFolder() { return QSettings().value(kLastFolderKey).toString(); }

void RememberFileFolder(const QString& chosenFile) {
    QSettings().setValue(kLastFolderKey, QFileInfo(chosenFile).absolutePath());
}

KissDialogResult KissResultOf(const QStringList& paths) {
    KissDialogResult result;
    if (paths.isEmpty()) return result;
    if (paths.size() == 1) {
        result.names = NativePath(paths.front());
    } else {
        result.names = NativePath(QFileInfo(paths.front()).absolutePath());
        for (const QString& p : paths) {
            result.names.push_back('\0');
            result.names.append(NativePath(QFileInfo(p).fileName()));
        }
    }
    // The buffer also holds the two NUL characters that end the list.
    if (static_cast<qsizetype>(result.names.size()) + 2 > kKissNameBuffer) {
        result.names.clear();
        result.tooManyFiles = true;
    }
    return result;
}

namespace {

// The dialog with its filters, the one last chosen in it (kept in the
// user's settings under `filterKey`) or else the first; the chosen files,
// none when cancelled.
QStringList AskForFiles(QWidget* parent, QFileDialog::FileMode mode, const QStringList& filters,
                        const QString& filterKey) {
    const OrdinaryCursor cursor;
    QFileDialog dialog(parent);
    dialog.setFileMode(mode);
    dialog.setNameFilters(filters);
    const QString lastFilter = QSettings().value(filterKey).toString();
    dialog.selectNameFilter(filters.contains(lastFilter) ? lastFilter : filters.front());
    const auto rememberFilter = qScopeGuard([&] { QSettings().setValue(filterKey, dialog.selectedNameFilter()); });
    const QString folder = LastFileFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty()) RememberFileFolder(files.front());
    return files;
}

}  // namespace

QStringList WindowPlatform::askKissFiles() {
    return AskForFiles(m_window, QFileDialog::ExistingFiles,
                       {QStringLiteral("Log Files (*.kss)"), QStringLiteral("All Files (*)")},
                       QStringLiteral("dialogs/kissFilter"));
}

QString WindowPlatform::askTextFile() {
    const QStringList files = AskForFiles(
        m_window, QFileDialog::ExistingFile,
        {QStringLiteral("Text Files (*.txt)"), QStringLiteral("Logs (*.log *.txt)"), QStringLiteral("All Files (*)")},
        QStringLiteral("dialogs/textFilter"));
    return files.isEmpty() ? QString() : files.front();
}

QStringList WindowPlatform::askSatnogsFiles() {
    return AskForFiles(m_window, QFileDialog::ExistingFiles,
                       {QStringLiteral("SatNOGS Frames (*.txt *.csv *.json)"), QStringLiteral("All Files (*)")},
                       QStringLiteral("dialogs/satnogsFilter"));
}

template <class Ask>
auto WindowPlatform::whileDialogOpen(Ask ask) {
    if (m_fileDialog) m_fileDialog(true);
    const auto closed = qScopeGuard([this] {
        if (m_fileDialog) m_fileDialog(false);
    });
    return ask();
}

std::vector<std::string> WindowPlatform::ChooseSatnogsFiles() {
    std::vector<std::string> paths;
    for (const QString& p : whileDialogOpen([this] { return askSatnogsFiles(); })) paths.push_back(NativePath(p));
    return paths;
}

KissDialogResult WindowPlatform::ChooseKissFiles() {
    return KissResultOf(whileDialogOpen([this] { return askKissFiles(); }));
}

std::string WindowPlatform::ChooseTextFile() {
    const QString path = whileDialogOpen([this] { return askTextFile(); });
    return path.isEmpty() ? std::string() : NativePath(path);
}

void WindowPlatform::ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) {
    const OrdinaryCursor cursor;
    QMessageBox box(m_window);
    box.setWindowTitle(title.empty() ? QStringLiteral("Kavrell") : ToQString(title));
    box.setText(FileNameText(text));  // a message names files: see Platform::ShowMessage
    box.setIcon(icon == MessageIcon::Error         ? QMessageBox::Critical
                : icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool WindowPlatform::PumpEvents() { return pumpEvery(kPumpIntervalMs); }

bool WindowPlatform::TextProgress(std::string_view path, int percent) {
    return pumpEvery(kTextPumpIntervalMs, [&] {
        if (m_textProgress)
            m_textProgress(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))), percent);
    });
}

bool WindowPlatform::pumpEvery(qint64 intervalMs, const std::function<void()>& before) {
    if (m_exitRequested) return false;
    if (m_sincePump.isValid() && m_sincePump.elapsed() < intervalMs) return true;
    if (before) before();
    if (m_pump) m_pump();
    QCoreApplication::processEvents();
    m_sincePump.start();
    return !m_exitRequested;
}

bool WindowPlatform::StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void WindowPlatform::LoadEnded() {
    if (m_loadEnded) m_loadEnded();
}

void WindowPlatform::BatchProgress(int fileNumber, int fileCount) {
    if (m_progress) m_progress(fileNumber, fileCount);
}

}  // namespace kavrell::ui
