/*
 * Drives the updater window from a CUpdateManager it owns. The constructor fills the manager's
 * info from the command line and, given a manifest URL, requests a start and runs a polling timer.
 * Each tick reads the manager's state, redraws the texts and emits stateShown when the state
 * changed, starts the worker when asked, and stops polling or relabels buttons as the state
 * settles. Download progress arrives from the worker thread and is queued onto the window's thread
 * before any widget is touched. Update moves the state forward; Cancel stops the manager and
 * closes the window.
 */
#include "updater/NovaroDlg.h"

#include "ui_NovaroDlg.h"

#include "platform/VersionRecord.h"
#include "updater/ByteSize.h"
#include "updater/VersionText.h"

#include <QPainter>
#include <QPixmap>
#include <climits>

namespace tavo {

namespace {

int ProgressValue(quint64 bytes)
{
    // QProgressBar works in int, so byte counts at or above INT_MAX are clamped. With a 3 GB
    // total, the range becomes INT_MAX and the bar reads full from about 2.1 GB on.
    return bytes >= static_cast<quint64>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

QString SizeText(quint64 bytes)
{
    return QString::fromStdString(FormatByteSize(bytes));
}

QIcon NovaroIcon()
{
    // Paints the icon at run time, a white downward arrow on a blue disc, so no image file is
    // needed.
    QPixmap pix(64, 64);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 96, 176));
    p.drawEllipse(4, 4, 56, 56);
    p.setBrush(Qt::white);
    const QPointF arrow[] = {{24, 14}, {40, 14}, {40, 32}, {50, 32}, {32, 52}, {14, 32}, {24, 32}};
    p.drawPolygon(arrow, 7);
    return QIcon(pix);
}

} // namespace

CNovaroDlg::CNovaroDlg(const CNovaroArgs& args, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CNovaroDlg>())
{
    ui->setupUi(this);
    setWindowIcon(NovaroIcon());
    // Stays hidden until OnTimer sees kStateNewerFound.
    ui->updateButton->hide();
    // Room for a two-line reason, then the window keeps its size.
    ui->reasonLine->setMinimumHeight(2 * ui->reasonLine->fontMetrics().lineSpacing());
    // The height is taken after the reason line's minimum has been set, so the fixed size already
    // makes room for two reason lines.
    setFixedSize(kWidth, sizeHint().height());
    connect(ui->updateButton, &QPushButton::clicked, this, &CNovaroDlg::OnUpdate);
    connect(ui->cancelButton, &QPushButton::clicked, this, &CNovaroDlg::OnCancel);
    connect(&m_timer, &QTimer::timeout, this, &CNovaroDlg::OnTimer);

    CAppUpdateInfo& info = m_manager.Info();
    info.m_manifestUrl = args.manifestUrl;
    info.m_guid = args.guid;
    // The installed version is read from the program's version record at programPath and copied
    // part by part into the four-part current version.
    ProductVersion v = ReadVersionRecord(args.programPath);
    info.m_currentVersion = {v[0], v[1], v[2], v[3]};
    info.m_mainWindowTitle = args.windowTitle;
    // Without a manifest URL no check is requested and the timer never runs, so the window keeps
    // its initial texts.
    if (!args.manifestUrl.empty()) {
        m_manager.RequestStart();
        m_timer.start(kStartPeriodMs);
    }
}

CNovaroDlg::~CNovaroDlg()
{
    // The timer stops first so that no tick calls into the manager while Stop joins the worker.
    m_timer.stop();
    m_manager.Stop();
}

void CNovaroDlg::PostDownloadStatus(int kind, std::uint64_t bytes)
{
    // kind and bytes are copied into the queued call, which runs later on this window's thread.
    QMetaObject::invokeMethod(
        this, [this, kind, bytes] { OnDownloadStatus(kind, bytes); }, Qt::QueuedConnection);
}

void CNovaroDlg::PostDownloadComplete()
{
    QMetaObject::invokeMethod(this, [this] { OnDownloadComplete(); }, Qt::QueuedConnection);
}

void CNovaroDlg::SetStatusLine(const QString& text)
{
    ui->statusLine->setText(text);
    // The signal lets observers follow the text without reading the widgets.
    emit statusTextChanged(text);
}

void CNovaroDlg::SetDetailLine(const QString& text)
{
    ui->detailLine->setText(text);
    emit detailTextChanged(text);
}

void CNovaroDlg::ShowVersions()
{
    // Read under the manager's report lock, because the worker thread writes it.
    const auto offered = m_manager.OfferedVersion();
    const UpdateVersion& present = m_manager.Info().m_currentVersion;
    ui->versionLine->setText(
        tr("Installed version: %1, offered version: %2")
            .arg(QString::fromStdString(FormatVersion(present)),
                 offered ? QString::fromStdString(FormatVersion(*offered)) : tr("none")));
}

QString CNovaroDlg::DownloadErrorText(const XDownloadFailure& failure) const
{
    // Maps each download error to a translated phrase; Failed and None share the generic text.
    switch (failure.kind) {
    case DownloadError::RefusedAddress:
        return tr("address refused (only https is used)");
    case DownloadError::TooLarge:
        return tr("larger than expected");
    case DownloadError::Unreachable:
        return tr("server not reachable");
    case DownloadError::Stalled:
        return tr("the server stopped sending");
    case DownloadError::TooSlow:
        return tr("the server sent too slowly: not done within the time its size allows");
    case DownloadError::Failed:
    case DownloadError::None:
        break;
    }
    return tr("download failed");
}

void CNovaroDlg::ShowFailureReason()
{
    using What = CUpdateManager::XFailure::What;
    const CUpdateManager::XFailure failure = m_manager.FailureReason();
    QString text;
    switch (failure.what) {
    case What::None:
        break;
    case What::ManifestAddress:
        text = tr("the manifest address names no file");
        break;
    case What::ManifestDownload:
        text = tr("manifest: %1").arg(DownloadErrorText(failure.download));
        break;
    case What::ManifestNotXml:
        text = tr("the manifest is not readable");
        break;
    case What::NoEntry:
        text = tr("the manifest has no entry for this program");
        break;
    case What::NoInstallerUrl:
        text = tr("the manifest gives no usable installer address");
        break;
    case What::InstallerAddress:
        text = tr("the installer address names no usable file");
        break;
    case What::NoPublisherKey:
        text = tr("this Novaro was built without a publisher key and runs no installer");
        break;
    case What::Unsigned:
        text = tr("the installer is not signed");
        break;
    case What::NotNewer:
        text = tr("the offered version is not newer");
        break;
    case What::NoSize:
        text = tr("the manifest gives no installer size (at most %1)").arg(SizeText(CUpdateManager::kMaxInstallerBytes));
        break;
    case What::InstallerDownload:
        text = tr("installer: %1").arg(DownloadErrorText(failure.download));
        break;
    case What::SignatureRejected:
        text = tr("signature rejected: not this installer, size or version, or not the publisher's key");
        break;
    case What::NotExecutable:
        text = tr("the installer could not be made executable");
        break;
    case What::NotStarted:
        text = tr("the installer did not start");
        break;
    }
    // What::None leaves text empty, which clears the reason line.
    QString shown = text.isEmpty() ? QString() : tr("Reason: %1").arg(text);
    // The network library's own words are English: a line of their own, so
    // that they never stand inside a translated sentence.
    if (!text.isEmpty() && !failure.download.detail.empty())
        shown += QLatin1Char('\n') + tr("Detail (English): %1").arg(QString::fromStdString(failure.download.detail));
    ui->reasonLine->setText(shown);
}

void CNovaroDlg::ApplyStateTexts(int state)
{
    // The version line is filled only once the manifest has given a verdict, newer or latest.
    if (state == kStateNewerFound || state == kStateLatest)
        ShowVersions();
    // Relies on the failure states being numbered from kStateNoManifest upward.
    if (state >= kStateNoManifest)
        ShowFailureReason();
    // Several states share a status line. The detail line changes only in the states that set it,
    // so otherwise the previous detail stays.
    switch (state) {
    case kStateWorkerStarted:
    case kStateGetManifest:
    case kStateReadManifest:
        SetStatusLine(tr("Check for update"));
        break;
    case kStateNewerFound:
        SetStatusLine(tr("Check for update"));
        SetDetailLine(tr("Found newer version."));
        break;
    case kStateAccepted:
    case kStateGetInstaller:
    case kStateInstallerDownloaded:
    case kStatePrepareInstall:
        SetStatusLine(tr("Downloading..."));
        break;
    case kStateCloseMainWindow:
    case kStateWaitMainWindow:
        SetStatusLine(tr("Waiting..."));
        break;
    case kStateRunInstaller:
        SetStatusLine(tr("Updating..."));
        break;
    case kStateComplete:
        SetStatusLine(tr("Complete to update."));
        break;
    case kStateLatest:
        SetStatusLine(tr("Check for update"));
        SetDetailLine(tr("It's already latest version."));
        break;
    case kStateNoManifest:
        SetStatusLine(tr("Failed to update"));
        SetDetailLine(tr("Failed to get application information."));
        break;
    case kStateNoEntry:
        SetStatusLine(tr("Failed to update"));
        SetDetailLine(tr("Failed to execute a file."));
        break;
    case kStateNoInstaller:
        SetStatusLine(tr("Failed to update"));
        SetDetailLine(tr("Failed to find file."));
        break;
    case kStateNotStarted:
    case kStateUnexpected:
        SetStatusLine(tr("Failed to update"));
        break;
    default:
        break;
    }
}

void CNovaroDlg::OnTimer()
{
    const int s = m_manager.State();
    // Texts and stateShown follow only a change of state, but the switch below runs on every tick.
    if (s != m_shownState) {
        m_shownState = s;
        ApplyStateTexts(s);
        emit stateShown(s);
    }
    switch (s) {
    case kStateStartRequested:
        // StartWorker moves the state on by itself, so this case acts only once per start request.
        m_manager.StartWorker(this);
        break;
    case kStateNewerFound:
        // Polling pauses while the user decides; OnUpdate restarts it at the slower period.
        m_timer.stop();
        ui->updateButton->show();
        break;
    case kStateComplete:
    case kStateLatest:
        ui->cancelButton->setText(tr("Finish"));
        break;
    case kStateStop:
        // Reached when the manager moves to kStateStop on its own, for example after the installer
        // exits with a non-zero code, and it closes the dialog.
        reject();
        break;
    default:
        break;
    }
    // Relies on the state numbering: every state from kStateComplete on is final, so polling ends.
    if (s >= kStateComplete)
        m_timer.stop();
    // From kStateStop on, the button reads Close, replacing any Finish set above.
    if (s >= kStateStop)
        ui->cancelButton->setText(tr("Close"));
}

void CNovaroDlg::OnUpdate()
{
    // A click that comes after the state has left kStateNewerFound does nothing, and the button
    // stays visible.
    if (!m_manager.AcceptUpdate())
        return;
    ui->updateButton->hide();
    // Polling resumes so that the download and install stages are shown.
    m_timer.start(kUpdatePeriodMs);
}

void CNovaroDlg::OnCancel()
{
    // Stop aborts a running download through the callback and blocks until the worker thread has
    // ended.
    m_timer.stop();
    m_manager.Stop();
    reject();
}

void CNovaroDlg::OnDownloadStatus(int kind, quint64 bytes)
{
    switch (kind) {
    case kDownloadBegin:
        // The total is kept so that later progress lines can show both numbers.
        m_totalBytes = bytes;
        SetStatusLine(tr("Downloading Application..."));
        ui->progressBar->setRange(0, ProgressValue(bytes));
        ui->progressBar->setValue(0);
        // At the start of a download, the detail line takes whatever text the manager's download
        // callback offers.
        SetDetailLine(QString::fromStdString(m_manager.Callback().StatusText()));
        break;
    case kDownloadProgress:
        ui->progressBar->setValue(ProgressValue(bytes));
        SetDetailLine(tr("Downloading: %1/%2").arg(SizeText(bytes), SizeText(m_totalBytes)));
        break;
    case kDownloadEnd:
        ui->progressBar->setValue(ProgressValue(bytes));
        SetDetailLine(tr("Downloaded: %1/%2").arg(SizeText(bytes), SizeText(m_totalBytes)));
        break;
    default:
        break;
    }
}

void CNovaroDlg::OnDownloadComplete()
{
    SetStatusLine(tr("Download Complete."));
}

} // namespace tavo
