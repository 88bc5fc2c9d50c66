// The updater window driven end to end: a real HTTP server on 127.0.0.1,
// signed installer scripts, and for the window close a real Xvfb.
#include "platform/InstanceLock.h"
#include "support/LogDir.h"
#include "support/qt/UntranslatedTexts.h"
#include "updater/InstallerSignature.h"
#include "updater/NovaroDlg.h"
#include "updater/TestHttpServer.h"
#include "updater/TestSigning.h"
#include "updater/TestXServer.h"
#include "updater/VersionText.h"
#include "updater/WindowCloser.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <dirent.h>
#include <memory>
#include <sstream>
#include <unistd.h>

using tavo::CNovaroArgs;
using tavo::CNovaroDlg;
using tavo::test::CTestHttpServer;

namespace {

// Drives the Novaro update dialog end to end against a local HTTP test server, and checks its
// labels, states, timer period, installer fetch counts and leftover files. init() gives each test
// slot a fresh temporary directory and server, and points TMPDIR there so the updater's private
// folder, lock and marker file stay inside it. The helpers build manifests, write installer
// scripts that append to the marker file, and sign those scripts with the test key that MakeDialog
// installs. Tests wait up to kWait milliseconds for ShownState, then compare labels and the order
// of texts recorded by QSignalSpy.
constexpr const char* kGuid = "{6C1F0A52-3B8E-4D7A-9E21-5F0C2A7B9D13}";
// Upper bound, in milliseconds, for each QTRY wait and for each wait on a child process.
constexpr int kWait = 20000;

// Splits TAVO_TEST_PROJECT_VERSION at each dot and converts every part with std::stoul, which
// throws on a non-numeric part.
std::vector<unsigned> ProjectVersion()
{
    std::vector<unsigned> v;
    std::stringstream ss(TAVO_TEST_PROJECT_VERSION);
    std::string part;
    while (std::getline(ss, part, '.'))
        v.push_back(static_cast<unsigned>(std::stoul(part)));
    // Pads to four parts with zeros, or drops any parts past the fourth, so "3.2" gives {3,2,0,0}.
    v.resize(4, 0);
    return v;
}

// Joins exactly the first four entries with sep, so v needs at least four, as ProjectVersion
// returns; {3,2,0,0} with "_" gives "3_2_0_0".
std::string VersionText(const std::vector<unsigned>& v, const char* sep = ".")
{
    return std::to_string(v[0]) + sep + std::to_string(v[1]) + sep + std::to_string(v[2]) + sep +
           std::to_string(v[3]);
}

std::string NewerVersion()
{
    auto v = ProjectVersion();
    ++v[1];
    return VersionText({v[0], v[1], 0, 0}, "_");
}

std::string Manifest(const std::string& guid, const std::string& verNo, const std::string& url,
                     bool relative, const std::string& signature, std::size_t size = 0)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Novaro>\n"
                      "  <Application>\n    <GUID>{00000000-0000-0000-0000-000000000000}</GUID>\n"
                      "    <Version><VerNo>99.0.0.0</VerNo></Version>\n"
                      "    <Output><URL>http://127.0.0.1:1/other.sh</URL></Output>\n  </Application>\n"
                      "  <Application>\n    <GUID>" + guid + "</GUID>\n    <Title>TavoMOTION</Title>\n";
    // An empty verNo leaves out the Version element altogether, as the "no version" row of
    // finalStates needs.
    if (!verNo.empty())
        xml += "    <Version><VerNo>" + verNo + "</VerNo></Version>\n";
    xml += "    <Output>\n";
    // An empty url leaves out the URL element, which the "no installer URL" rows rely on.
    if (!url.empty())
        xml += std::string("      <URL relative=\"") + (relative ? "true" : "false") + "\">" + url + "</URL>\n";
    if (!signature.empty())
        xml += "      <Signature>" + signature + "</Signature>\n";
    // A zero size leaves out Size, which the "no size in the manifest" refusal uses.
    if (size)
        xml += "      <Size>" + std::to_string(size) + "</Size>\n";
    xml += "    </Output>\n  </Application>\n</Novaro>\n";
    return xml;
}

// Returns the text of the named child label, and falls back to the push button of that name when
// no label has it, so one helper reads both lines and buttons.
QString Text(CNovaroDlg& dlg, const char* name)
{
    if (auto* label = dlg.findChild<QLabel*>(name))
        return label->text();
    return dlg.findChild<QPushButton*>(name)->text();
}

// Collects the first argument of each recorded signal as a string, in emission order, for the
// status and detail text spies.
QStringList Texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& args : spy)
        out << args.at(0).toString();
    return out;
}

// True when `wanted` appears in `all` in this order (other entries between allowed).
bool InOrder(const QStringList& all, const QStringList& wanted)
{
    int at = 0;
    for (const QString& w : wanted) {
        // Searches from just past the previous match, so other entries may sit between wanted ones
        // but a reversed order fails. For all = {A,X,B} and wanted = {A,B}, A matches at 0 and B
        // at 2.
        at = all.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

// QtTest runs init before and cleanup after each slot, and runs each data-driven slot once per row
// of its _data function. The private helpers share the per-test directory, the server and the
// marker path.
class NovaroDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startedWithoutArguments();
    void newerVersionFullRun();
    void installerExitingNonZeroClosesTheWindow();
    void finalStates_data();
    void finalStates();
    void installerRefused_data();
    void installerRefused();
    void cancelDuringInstallerDownload();
    void cancelWhileManifestStalls();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void theWindowKeepsItsSizeAndShowsBothVersions();
    void aSecondUpdaterLeavesTheFirstAlone();
    void aWrongCommandLinePrintsTheUsage_data();
    void aWrongCommandLinePrintsTheUsage();
    void everyStateSpeaksKorean_data();
    void everyStateSpeaksKorean();

private:
    // An installer script appending "ran" to the marker file, padded to `size`.
    std::string Installer(int exitCode, std::size_t size = 0) const;
    // Signs an installer named setup.sh offered as NewerVersion().
    std::string Sign(const std::string& content, const std::string& secret = {},
                     const std::string& version = NewerVersion()) const;
    // The installer scripts append "ran" here, and in newerVersionFullRun the test X window given
    // the same path adds "closed". An empty result therefore means no installer ran.
    std::string Marker() const { return tavo::test::ReadWholeFile(m_markerPath); }
    QStringList PrivateFolderFiles() const;
    std::unique_ptr<CNovaroDlg> MakeDialog(const std::string& manifestUrl, const std::string& title = {});

    // Recreated in init for each test; other paths are formed by appending file names straight to
    // Path().
    std::unique_ptr<tavo::test::CTempDir> m_dir;
    std::unique_ptr<CTestHttpServer> m_server;
    std::string m_markerPath;
    // TMPDIR as it was before init; an empty value makes cleanup unset the variable rather than
    // restore it.
    QByteArray m_oldTmp;
};

// Creates the directory before pointing TMPDIR at it, so the updater's private folder, its lock
// path and the test files of one test never mix with another's.
void NovaroDlgTest::init()
{
    m_dir = std::make_unique<tavo::test::CTempDir>();
    m_server = std::make_unique<CTestHttpServer>();
    m_markerPath = m_dir->Path() + "marker";
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(m_dir->Path()));
}

// Stops the server first and removes the directory last, after TMPDIR no longer names it.
void NovaroDlgTest::cleanup()
{
    m_server.reset();
    if (m_oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmp);
    m_dir.reset();
}

// Writes a shell script that appends "ran" to the marker file and exits with exitCode. With a size
// given, a comment line of x's pads the script to exactly size bytes. The 2 counts the "#" and the
// final newline, so a 60-byte script with size 100 gets 38 x's. A size no more than two bytes
// above the script's length leaves it unpadded.
std::string NovaroDlgTest::Installer(int exitCode, std::size_t size) const
{
    std::string s = "#!/bin/sh\necho ran >> '" + m_markerPath + "'\nexit " + std::to_string(exitCode) + "\n";
    if (s.size() + 2 < size)
        s += "#" + std::string(size - s.size() - 2, 'x') + "\n";
    return s;
}

// Writes content to a scratch file, signs it under the name setup.sh, then deletes the scratch
// file. A version that ParseVersionText accepts is re-rendered by FormatVersion, so an underscore
// form is signed in that format. Returns an empty string when writing or signing fails. An empty
// secret selects the test key.
std::string NovaroDlgTest::Sign(const std::string& content, const std::string& secret,
                                const std::string& version) const
{
    std::string path = m_dir->Path() + "to-sign";
    if (!tavo::test::WriteTestFile(path, content))
        return {};
    const auto parsed = tavo::ParseVersionText(version, tavo::kDefaultVersionSeparators);
    std::string sig = tavo::SignInstaller(path, "setup.sh", parsed ? tavo::FormatVersion(*parsed) : version,
                                          secret.empty() ? tavo::test::TestSecretKey() : secret)
                          .value_or("");
    unlink(path.c_str());
    return sig;
}

// Lists the entries of novaro-<uid> under the temporary directory, without . and .., and gives an
// empty list when that folder does not exist. A comparison with an empty list therefore accepts
// both a removed folder and an emptied one.
QStringList NovaroDlgTest::PrivateFolderFiles() const
{
    QStringList names;
    std::string dir = m_dir->Path() + "novaro-" + std::to_string(getuid());
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names << QString::fromStdString(n);
        }
        closedir(d);
    }
    return names;
}

// Builds an unshown dialog for the given manifest URL, with the program path taken from
// NOVARO_PROGRAM.
std::unique_ptr<CNovaroDlg> NovaroDlgTest::MakeDialog(const std::string& manifestUrl, const std::string& title)
{
    // Lower case on purpose: the GUID is matched ignoring case.
    CNovaroArgs args;
    args.manifestUrl = manifestUrl;
    args.guid = QString(kGuid).toLower().toStdString();
    args.programPath = NOVARO_PROGRAM;
    args.windowTitle = title;
    auto dlg = std::make_unique<CNovaroDlg>(args);
    // Installed after construction, so installers signed by Sign verify; refusalsSayWhy replaces
    // this key again for its "no publisher key" row.
    dlg->Manager().SetPublicKey(tavo::test::TestPublicKey());
    return dlg;
}

// A dialog built from empty arguments keeps its default title and blank lines, hides Update, runs
// no timer (-1) and leaves the manager idle. Cancel rejects it.
void NovaroDlgTest::startedWithoutArguments()
{
    CNovaroDlg dlg(CNovaroArgs{});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("Novaro"));
    QCOMPARE(Text(dlg, "statusLine"), QString());
    QCOMPARE(Text(dlg, "detailLine"), QString());
    QCOMPARE(Text(dlg, "cancelButton"), QString("Cancel"));
    QVERIFY(!dlg.findChild<QPushButton*>("updateButton")->isVisible());
    QCOMPARE(dlg.TimerPeriod(), -1);
    QCOMPARE(dlg.Manager().State(), int(tavo::kStateIdle));
    QTest::mouseClick(dlg.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// Full successful path: Xvfb hosts a window carrying the program's title, the slow 5,000,000-byte
// installer is fetched once, the window is closed and then the installer runs.
void NovaroDlgTest::newerVersionFullRun()
{
    tavo::test::CXvfb xvfb;
    QVERIFY2(xvfb.Ok(), "Xvfb did not start");
    // Lets the dialog reach Xvfb, where mainWindow carries the same title that is passed to
    // MakeDialog; DISPLAY is unset again at the end.
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    const std::string title = "TavoMOTION - [COM3 115200]";
    tavo::test::CTestXWindow mainWindow(xvfb.Display(), title, m_markerPath);
    QVERIFY(mainWindow.Ok());

    // 5,000,000 / 1,048,576 is 4.768, which the detail texts below show as 4.76 MB.
    const std::size_t size = 5'000'000;
    const std::string installer = Installer(0, size);
    // Confirms that Installer padded to exactly size, since the manifest's Size and the progress
    // bar are both compared with it.
    QCOMPARE(installer.size(), size);
    // Served slowly, so that intermediate progress texts appear before the download ends.
    m_server->Serve("/software/setup.sh", {200, installer, CTestHttpServer::Response::kSlow, 250'000, 60});
    m_server->Serve("/software/update.xml",
                    Manifest(kGuid, NewerVersion(), "setup.sh", true, Sign(installer), installer.size()));

    auto dlg = MakeDialog(m_server->Url("/software/update.xml"), title);
    QSignalSpy statusSpy(dlg.get(), &CNovaroDlg::statusTextChanged);
    QSignalSpy detailSpy(dlg.get(), &CNovaroDlg::detailTextChanged);
    QSignalSpy stateSpy(dlg.get(), &CNovaroDlg::stateShown);
    auto* update = dlg->findChild<QPushButton*>("updateButton");
    auto* progress = dlg->findChild<QProgressBar*>("progressBar");
    dlg->show();
    // The timer starts at kStartPeriodMs with show(), and reads -1 once the newer version is
    // shown.
    QCOMPARE(dlg->TimerPeriod(), CNovaroDlg::kStartPeriodMs);

    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
    QCOMPARE(Text(*dlg, "statusLine"), QString("Check for update"));
    QCOMPARE(Text(*dlg, "detailLine"), QString("Found newer version."));
    QVERIFY(update->isVisible());
    QCOMPARE(Text(*dlg, "cancelButton"), QString("Cancel"));
    QCOMPARE(dlg->TimerPeriod(), -1);
    // No installer request is made and the main window stays open until the user presses Update.
    QCOMPARE(m_server->RequestCount("/software/setup.sh"), 0);
    QVERIFY(!mainWindow.Closed());

    QTest::mouseClick(update, Qt::LeftButton);
    QVERIFY(!update->isVisible());
    QCOMPARE(dlg->TimerPeriod(), CNovaroDlg::kUpdatePeriodMs);
    // click() works on a hidden button, so the dialog itself must ignore this repeat; the request
    // count of 1 below checks that no second download started.
    update->click(); // a second press changes nothing

    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateComplete), kWait);
    QCOMPARE(Text(*dlg, "statusLine"), QString("Complete to update."));
    QCOMPARE(Text(*dlg, "cancelButton"), QString("Finish"));
    QCOMPARE(dlg->TimerPeriod(), -1);
    QVERIFY(mainWindow.Closed());
    // "closed" before "ran" shows that the program's window was closed before the installer
    // started.
    QCOMPARE(QString::fromStdString(Marker()), QString("closed\nran\n"));
    QCOMPARE(m_server->RequestCount("/software/setup.sh"), 1);
    // The downloaded installer is no longer in the private folder once it has run.
    QCOMPARE(PrivateFolderFiles(), QStringList());

    // The state text "Downloading..." comes with the timer, the download's own
    // texts with the download, so only these two orders are fixed.
    const QStringList statuses = Texts(statusSpy);
    QVERIFY2(InOrder(statuses, {"Check for update", "Downloading Application...", "Download Complete.",
                                "Complete to update."}),
             qPrintable(statuses.join(" | ")));
    QVERIFY2(InOrder(statuses, {"Check for update", "Downloading...", "Complete to update."}),
             qPrintable(statuses.join(" | ")));
    const QStringList details = Texts(detailSpy);
    const QString installerUrl = QString::fromStdString(m_server->Url("/software/setup.sh"));
    // The found message comes first, then the installer's full URL, then the final size.
    QVERIFY2(InOrder(details, {"Found newer version.", installerUrl, "Downloaded: 4.76 MB/4.76 MB"}),
             qPrintable(details.join(" | ")));
    // At least one intermediate progress text must appear, in bytes, KB or MB, against the 4.76 MB
    // total.
    const QRegularExpression progressText("^Downloading: \\d+(\\.\\d+)? (bytes|KB|MB)/4\\.76 MB$");
    QVERIFY2(!details.filter(progressText).isEmpty(), qPrintable(details.join(" | ")));
    // The bar's maximum and final value both equal the byte count.
    QCOMPARE(progress->maximum(), int(size));
    QCOMPARE(progress->value(), int(size));

    // Each stateShown value must be greater than the one before, so no state is shown twice or out
    // of order.
    int previous = -1;
    for (const auto& args : stateSpy) {
        QVERIFY2(args.at(0).toInt() > previous, "the shown state only moves forward");
        previous = args.at(0).toInt();
    }

    // Finish hides the dialog and returns the manager to idle.
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->Manager().State(), int(tavo::kStateIdle));
    qunsetenv("DISPLAY");
}

// An installer that exits with 1 has still run, which the marker's "ran" shows. The dialog closes
// as rejected and no file is left behind. Here the manifest gives an absolute URL, with relative
// set to false.
void NovaroDlgTest::installerExitingNonZeroClosesTheWindow()
{
    const std::string installer = Installer(1);
    m_server->Serve("/setup.sh", installer);
    m_server->Serve("/update.xml",
                    Manifest(kGuid, NewerVersion(), m_server->Url("/setup.sh"), false, Sign(installer),
                             installer.size()));
    auto dlg = MakeDialog(m_server->Url("/update.xml"));
    dlg->show();
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
    QTest::mouseClick(dlg->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), kWait);
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QCOMPARE(QString::fromStdString(Marker()), QString("ran\n"));
    QCOMPARE(PrivateFolderFiles(), QStringList());
}

// Rows for runs that end without downloading anything. The state column holds the raw numbers 14,
// 17 and 18, compared as they are with ShownState. An empty manifest column means nothing is
// served at manifestPath.
void NovaroDlgTest::finalStates_data()
{
    QTest::addColumn<QString>("manifest"); // empty: not served
    QTest::addColumn<QString>("manifestPath");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("button");

    // These runs never reach the installer, so its signature is never checked.
    const std::string sig = "c2lnbmF0dXJl";
    const auto v = ProjectVersion();
    const std::string equal = VersionText(v);
    // One major lower with 99 in the other parts is below the project version whatever its minor
    // parts; for major 0 the single text "0" is used instead.
    const std::string older = v[0] > 0 ? VersionText({v[0] - 1, 99, 99, 99}) : "0";
    auto row = [&](const char* name, const std::string& manifest, int state, const char* status,
                   const char* detail, const char* button, const char* path = "/update.xml") {
        QTest::newRow(name) << QString::fromStdString(manifest) << path << state << status << detail << button;
    };
    const char* latest = "It's already latest version.";
    row("same version", Manifest(kGuid, equal, "setup.sh", true, sig), 14, "Check for update", latest, "Finish");
    // The same numbers joined by spaces still count as the installed version.
    row("same version, other separator", Manifest(kGuid, VersionText(v, " "), "setup.sh", true, sig), 14,
        "Check for update", latest, "Finish");
    row("older version", Manifest(kGuid, older, "setup.sh", true, sig), 14, "Check for update", latest, "Finish");
    row("no version", Manifest(kGuid, "", "setup.sh", true, sig), 14, "Check for update", latest, "Finish");
    const char* noInfo = "Failed to get application information.";
    row("manifest not found", "", 17, "Failed to update", noInfo, "Close");
    row("manifest not XML", "{\"Novaro\": []}", 17, "Failed to update", noInfo, "Close");
    // The server returns a body of one space, which holds no XML.
    row("manifest empty", " ", 17, "Failed to update", noInfo, "Close");
    // Requests "/" and serves the row's manifest there, so a URL naming no file fails even though
    // the server answers.
    row("manifest URL names no file", "<Novaro/>", 17, "Failed to update", noInfo, "Close", "/");
    const char* noExec = "Failed to execute a file.";
    // The GUID shares only kGuid's first group, so the search must compare whole GUIDs.
    row("GUID not found", Manifest("{6C1F0A52-0000-0000-0000-000000000000}", NewerVersion(), "setup.sh", true, sig),
        18, "Failed to update", noExec, "Close");
    row("no installer URL", Manifest(kGuid, NewerVersion(), "", true, sig), 18, "Failed to update", noExec, "Close");
    // Expects the failure rather than the latest-version message when the URL is missing, even at
    // the installed version.
    row("same version, no installer URL", Manifest(kGuid, equal, "", true, sig), 18, "Failed to update", noExec,
        "Close");
}

// Serves the row's manifest unless it is empty, waits for the row's state, then checks the lines,
// the hidden Update button, the stopped timer, that no installer was requested and that the
// private folder is empty.
void NovaroDlgTest::finalStates()
{
    QFETCH(QString, manifest);
    QFETCH(QString, manifestPath);
    QFETCH(int, state);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    QFETCH(QString, button);
    if (!manifest.isEmpty())
        m_server->Serve(manifestPath.toStdString(), manifest.toStdString());
    auto dlg = MakeDialog(m_server->Url(manifestPath.toStdString()));
    dlg->show();
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), state, kWait);
    QCOMPARE(Text(*dlg, "statusLine"), status);
    QCOMPARE(Text(*dlg, "detailLine"), detail);
    QCOMPARE(Text(*dlg, "cancelButton"), button);
    QVERIFY(!dlg->findChild<QPushButton*>("updateButton")->isVisible());
    QCOMPARE(dlg->TimerPeriod(), -1);
    QCOMPARE(m_server->RequestCount("/setup.sh"), 0);
    QCOMPARE(PrivateFolderFiles(), QStringList());
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
}

// Every row ends at kStateNoInstaller. The fetches column tells whether the refusal came before
// any download (0) or after checking the downloaded bytes (1).
void NovaroDlgTest::installerRefused_data()
{
    QTest::addColumn<QString>("served");    // at /pub/setup.sh: "", "good" or "tampered"
    QTest::addColumn<QString>("url");       // installer URL in the manifest, relative
    QTest::addColumn<QString>("signature"); // "good", "none", "garbage", "other key", "other file"
    QTest::addColumn<int>("fetches");       // requests the installer path should see

    auto row = [](const char* name, const char* served, const char* url, const char* sig, int fetches) {
        QTest::newRow(name) << served << url << sig << fetches;
    };
    row("installer not found", "", "missing.sh", "good", 0);
    row("unsigned", "good", "setup.sh", "none", 0);
    row("signature not base64", "good", "setup.sh", "garbage", 0);
    row("tampered", "tampered", "setup.sh", "good", 1);
    row("signed by another key", "good", "setup.sh", "other key", 1);
    row("signature of another file", "good", "setup.sh", "other file", 1);
    // Encoded slashes and an encoded newline would name a file outside the private folder or
    // holding a control character; both are refused before any request.
    row("file name climbs out", "good", "..%2F..%2Fsetup.sh", "good", 0);
    row("file name with control character", "good", "setup%0A.sh", "good", 0);
}

void NovaroDlgTest::installerRefused()
{
    QFETCH(QString, served);
    QFETCH(QString, url);
    QFETCH(QString, signature);
    QFETCH(int, fetches);
    const std::string good = Installer(0);
    std::string tampered = good;
    // Replaces "exit 0" with "exit 3", which has the same length, so the manifest's size still
    // matches and only the signature check can reject the file.
    tampered.replace(tampered.find("exit 0"), 6, "exit 3");
    std::string sig;
    if (signature == "good")
        sig = Sign(good);
    else if (signature == "garbage")
        sig = "!!!!";
    else if (signature == "other key")
        sig = Sign(good, tavo::GenerateSigningKeyPair().secretKey);
    else if (signature == "other file")
        sig = Sign(tampered);
    // Sign returns an empty string on failure, which would silently turn these rows into unsigned
    // ones.
    if (signature != "none" && signature != "garbage")
        QVERIFY(!sig.empty());
    // An empty served column leaves /pub/setup.sh unserved, which the not-found row needs.
    if (!served.isEmpty())
        m_server->Serve("/pub/setup.sh", served == "good" ? good : tampered);
    m_server->Serve("/pub/update.xml", Manifest(kGuid, NewerVersion(), url.toStdString(), true, sig, good.size()));
    auto dlg = MakeDialog(m_server->Url("/pub/update.xml"));
    dlg->show();
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
    QTest::mouseClick(dlg->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNoInstaller), kWait);
    QCOMPARE(Text(*dlg, "statusLine"), QString("Failed to update"));
    QCOMPARE(Text(*dlg, "detailLine"), QString("Failed to find file."));
    QCOMPARE(Text(*dlg, "cancelButton"), QString("Close"));
    QCOMPARE(dlg->TimerPeriod(), -1);
    // The request count shows whether the refusal happened before or after the download.
    QCOMPARE(m_server->RequestCount("/pub/setup.sh"), fetches);
    QCOMPARE(Marker(), std::string());
    QCOMPARE(PrivateFolderFiles(), QStringList());
    // Nothing was written beside or above the private folder either.
    QVERIFY(!QFile::exists(QString::fromStdString(m_dir->Path() + "setup.sh")));
}

// The stalled installer keeps the manager in kStateGetInstaller. Cancel must then leave it idle
// with its callback released, with no installer run and no file left.
void NovaroDlgTest::cancelDuringInstallerDownload()
{
    const std::string installer = Installer(0, 2'000'000);
    m_server->Serve("/setup.sh", {200, installer, CTestHttpServer::Response::kStall});
    m_server->Serve("/update.xml",
                    Manifest(kGuid, NewerVersion(), "setup.sh", true, Sign(installer), installer.size()));
    auto dlg = MakeDialog(m_server->Url("/update.xml"));
    dlg->show();
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
    QTest::mouseClick(dlg->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    // Waits for the downloading status, so Cancel lands while the installer request is open.
    QTRY_COMPARE_WITH_TIMEOUT(Text(*dlg, "statusLine"), QString("Downloading Application..."), kWait);
    QCOMPARE(dlg->Manager().State(), int(tavo::kStateGetInstaller));
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // Cancel returns only after the worker ended.
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->Manager().State(), int(tavo::kStateIdle));
    QCOMPARE(dlg->Manager().Callback().GetStatus(), int(tavo::CDLCallback::kReleased));
    QCOMPARE(Marker(), std::string());
    QCOMPARE(PrivateFolderFiles(), QStringList());
}

// Waits until the stalled manifest request reaches the server, so Cancel lands while the manager
// is fetching the manifest, and then checks that it returns to idle.
void NovaroDlgTest::cancelWhileManifestStalls()
{
    m_server->Serve("/update.xml",
                    {200, Manifest(kGuid, NewerVersion(), "setup.sh", true, "x"), CTestHttpServer::Response::kStall});
    auto dlg = MakeDialog(m_server->Url("/update.xml"));
    dlg->show();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->RequestCount("/update.xml"), 1, kWait);
    QCOMPARE(dlg->Manager().State(), int(tavo::kStateGetManifest));
    QTest::mouseClick(dlg->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->Manager().State(), int(tavo::kStateIdle));
    QCOMPARE(PrivateFolderFiles(), QStringList());
}

// Each row gives the final state, the fixed detail text, a part of the reason line and the
// installer request count. Rows ending in kStateNoInstaller press Update first.
void NovaroDlgTest::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("detail"); // the fixed text stays first
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("fetches"); // of the installer

    const char* noFile = "Failed to find file.";
    auto row = [](const char* kind, int state, const char* detail, const char* reason, int fetches) {
        QTest::newRow(kind) << kind << state << detail << reason << fetches;
    };
    row("no publisher key", tavo::kStateNoInstaller, noFile, "built without a publisher key", 0);
    row("no size in the manifest", tavo::kStateNoInstaller, noFile, "gives no installer size", 0);
    row("size beyond the cap", tavo::kStateNoInstaller, noFile, "gives no installer size", 0);
    row("file larger than its size", tavo::kStateNoInstaller, noFile, "installer: larger than expected", 1);
    row("signed for an older version", tavo::kStateNoInstaller, noFile, "signature rejected", 1);
    row("http to another host", tavo::kStateNoInstaller, noFile, "installer: address refused", 0);
    row("installer stalls", tavo::kStateNoInstaller, noFile, "installer: the server stopped sending", 1);
    row("installer trickles", tavo::kStateNoInstaller, noFile, "installer: the server sent too slowly", 1);
    row("manifest stalls", tavo::kStateNoManifest, "Failed to get application information.",
        "manifest: the server stopped sending", 0);
    // The limit goes on a second, labelled line after the program's reason.
    row("manifest too large", tavo::kStateNoManifest, "Failed to get application information.",
        "manifest: larger than expected\nDetail (English): 1048576 bytes at most", 0);
    row("server not reachable", tavo::kStateNoManifest, "Failed to get application information.",
        "manifest: server not reachable", 0);
}

void NovaroDlgTest::refusalsSayWhy()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    QFETCH(int, fetches);
    // Each kind changes one thing in an otherwise valid signed run of this 4000-byte installer.
    const std::string installer = Installer(0, 4000);
    std::string sig = Sign(installer);
    std::size_t size = installer.size();
    std::string url = "setup.sh";
    CTestHttpServer::Response served{200, installer};
    std::string manifestUrl = m_server->Url("/update.xml");
    if (kind == "no size in the manifest")
        size = 0;
    else if (kind == "size beyond the cap")
        size = tavo::CUpdateManager::kMaxInstallerBytes + 1;
    else if (kind == "file larger than its size")
        size = installer.size() - 1;
    else if (kind == "signed for an older version")
        sig = Sign(installer, {}, VersionText(ProjectVersion())); // the version installed now
    else if (kind == "http to another host")
        url = "http://127.0.0.2:" + m_server->Url("/").substr(m_server->Url("/").rfind(':') + 1) + "setup.sh";
    else if (kind == "installer stalls")
        served.mode = CTestHttpServer::Response::kStall;
    else if (kind == "installer trickles") // never a second without bytes, 4000 bytes in 32 s
        served = {200, installer, CTestHttpServer::Response::kSlow, 100, 800};
    else if (kind == "server not reachable")
        manifestUrl = "http://127.0.0.1:1/update.xml";
    // The URL is marked relative only when it is still the plain setup.sh.
    std::string manifest = Manifest(kGuid, NewerVersion(), url, url == "setup.sh", sig, size);
    if (kind == "manifest too large")
        manifest.insert(manifest.find("<Novaro>"), "<!--" + std::string(tavo::CUpdateManager::kMaxManifestBytes, 'x') + "-->");
    m_server->Serve("/update.xml", {200, manifest, kind == "manifest stalls" ? CTestHttpServer::Response::kStall
                                                                            : CTestHttpServer::Response::kNormal});
    m_server->Serve("/setup.sh", served);

    auto dlg = MakeDialog(manifestUrl);
    // A one-second stall limit lets the stall rows fail well within kWait.
    dlg->Manager().SetStallSeconds(1);
    if (kind == "installer trickles")
        dlg->Manager().SetDeadline(1, 1000); // 4000 bytes are due within 5 s
    if (kind == "no publisher key")
        dlg->Manager().SetPublicKey(tavo::BuiltInPublicKey()); // this build's own: none
    dlg->show();
    if (state == tavo::kStateNoInstaller) {
        QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
        QTest::mouseClick(dlg->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), state, kWait);
    QCOMPARE(Text(*dlg, "statusLine"), QString("Failed to update"));
    QCOMPARE(Text(*dlg, "detailLine"), detail);
    // The reason line must start with "Reason: " and contain the row's text.
    QVERIFY2(Text(*dlg, "reasonLine").startsWith("Reason: ") && Text(*dlg, "reasonLine").contains(reason),
             qPrintable(Text(*dlg, "reasonLine")));
    // The network library's English words only ever on a labelled line of their own.
    const QStringList reasonLines = Text(*dlg, "reasonLine").split(QLatin1Char('\n'));
    // At most two lines: the program's reason, and optionally a line that starts with "Detail
    // (English): ".
    QVERIFY2(reasonLines.size() <= 2, qPrintable(Text(*dlg, "reasonLine")));
    if (reasonLines.size() == 2)
        QVERIFY(reasonLines[1].startsWith(QStringLiteral("Detail (English): ")));
    if (kind == "server not reachable")
        QCOMPARE(reasonLines.size(), 2);
    QCOMPARE(m_server->RequestCount("/setup.sh"), fetches);
    QCOMPARE(Marker(), std::string());
    QCOMPARE(PrivateFolderFiles(), QStringList());
}

// The dialog has a fixed size (minimum equals maximum) and keeps it after the version line fills
// in. The offered version appears with dots, although the manifest wrote it with underscores.
void NovaroDlgTest::theWindowKeepsItsSizeAndShowsBothVersions()
{
    m_server->Serve("/update.xml", Manifest(kGuid, NewerVersion(), "setup.sh", true, "x", 10));
    auto dlg = MakeDialog(m_server->Url("/update.xml"));
    dlg->show();
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
    const QSize size = dlg->size();
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
    auto v = ProjectVersion();
    QCOMPARE(Text(*dlg, "versionLine"), QString("Installed version: %1, offered version: %2.%3.0.0")
                                            .arg(QString::fromStdString(VersionText(v)))
                                            .arg(v[0])
                                            .arg(v[1] + 1));
    QCOMPARE(dlg->size(), size);
}

void NovaroDlgTest::aSecondUpdaterLeavesTheFirstAlone()
{
    tavo::test::CXvfb xvfb;
    QVERIFY2(xvfb.Ok(), "Xvfb did not start");
    // The server takes clients before the updater starts.
    tavo::test::CTestXWindow probe(xvfb.Display(), "probe");
    QVERIFY(probe.Ok());
    tavo::CInstanceLock first; // what the running updater holds
    // With the lock held here, the child started below should find the updater already running.
    QCOMPARE(first.TryLock(tavo::UpdaterLockPath(m_dir->Path())), tavo::CInstanceLock::Result::Acquired);
    m_server->Serve("/update.xml", Manifest(kGuid, NewerVersion(), "setup.sh", true, "x", 10));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", QString::fromStdString(m_dir->Path()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(xvfb.Display()));
    // Fixes the child's locale so that it writes the English stderr text checked below.
    env.insert("LANG", "C.UTF-8");
    env.remove("LANGUAGE");
    second.setProcessEnvironment(env);
    // Four positional arguments: manifest URL, GUID, program path and window title.
    second.start(NOVARO_PROGRAM, {QString::fromStdString(m_server->Url("/update.xml")), kGuid, NOVARO_PROGRAM, "T"});
    // It says so in a box, which the user closes; it shows no update window of its own.
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    // Also stops waiting when the child has ended, so a child that quits early fails on boxShown,
    // with its stderr as the message, rather than on the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(tavo::CWindowCloser::WindowExists("Novaro") || second.state() == QProcess::NotRunning,
                             kWait);
    const bool boxShown = tavo::CWindowCloser::RequestClose("Novaro");
    qunsetenv("DISPLAY");
    const bool ended = second.waitForFinished(kWait);
    // Kills a child that is still running, so the test never leaves it behind.
    if (!ended)
        second.kill();
    const QByteArray said = second.readAllStandardError();
    QVERIFY2(boxShown, said.constData());
    QVERIFY(ended);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(said.contains("an update is running already"));
    // No manifest request at all: the second updater stops before any network use.
    QCOMPARE(m_server->RequestCount("/update.xml"), 0);
}

// Started by hand, it says how it is meant to be started instead of showing an empty window.
void NovaroDlgTest::aWrongCommandLinePrintsTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr, or on stdout for --help
    // Errors exit with 2 and --help with 0.
    QTest::newRow("none") << QStringList{} << 2 << "Novaro: no arguments";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: Novaro MANIFEST-URL";
    QTest::newRow("unknown option") << QStringList{"--verbose", "u", "g", "p", "t"} << 2 << "unknown option --verbose";
    QTest::newRow("three of four") << QStringList{"u", "g", "p"} << 2 << "missing arguments";
    QTest::newRow("five") << QStringList{"u", "g", "p", "t", "x"} << 2 << "unexpected argument";
}

void NovaroDlgTest::aWrongCommandLinePrintsTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcess novaro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", QString::fromStdString(m_dir->Path()));
    // The offscreen platform needs no display for a run that should only print text.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    novaro.setProcessEnvironment(env);
    novaro.start(NOVARO_PROGRAM, arguments);
    const bool ended = novaro.waitForFinished(kWait);
    if (!ended)
        novaro.kill();
    QVERIFY(ended);
    QCOMPARE(novaro.exitCode(), exitCode);
    // --help output is read from stdout and errors from stderr; every case must also contain the
    // usage line.
    const QString out =
        QString::fromUtf8(exitCode == 0 ? novaro.readAllStandardOutput() : novaro.readAllStandardError());
    QVERIFY2(out.contains(said) && out.contains(QStringLiteral("usage: Novaro")), qPrintable(out));
}

// Three runs: a full update, an already latest version, and a manifest that is not served (state
// 17).
void NovaroDlgTest::everyStateSpeaksKorean_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("state");
    QTest::newRow("newer version, updated") << "update" << int(tavo::kStateComplete);
    QTest::newRow("already the latest") << "latest" << 14;
    QTest::newRow("manifest not found") << "missing" << 17;
}

// The window's texts and every status and detail line it showed on the way.
// The network library's own detail is English by design, on a labelled line
// of its own, and is not one of the program's texts.
void NovaroDlgTest::everyStateSpeaksKorean()
{
    QFETCH(QString, run);
    QFETCH(int, state);
    // Built from the NOVARO_TS translation source; the English texts that Find and FindInText
    // report are gathered in found, which must end empty.
    const tavo::test::CUntranslatedTexts english{QStringLiteral(NOVARO_TS)};
    // More than ten entries means an empty or unread source cannot make the check pass by finding
    // nothing.
    QVERIFY(english.EntryCount() > 10);
    QTranslator korean;
    QVERIFY(korean.load(QStringLiteral(NOVARO_QM)));
    // Installed before MakeDialog, so texts set while the dialog is built already pass through it;
    // it is removed only after every text was checked.
    QCoreApplication::installTranslator(&korean);
    const std::string installer = Installer(0);
    if (run == QLatin1String("update")) {
        m_server->Serve("/setup.sh", installer);
        m_server->Serve("/update.xml",
                        Manifest(kGuid, NewerVersion(), "setup.sh", true, Sign(installer), installer.size()));
    } else if (run == QLatin1String("latest")) {
        // Offers exactly the installed version, so the run ends at the latest-version state
        // without any download.
        m_server->Serve("/update.xml", Manifest(kGuid, VersionText(ProjectVersion()), "setup.sh", true, "c2ln"));
    }
    auto dlg = MakeDialog(m_server->Url("/update.xml"));
    QSignalSpy statusSpy(dlg.get(), &CNovaroDlg::statusTextChanged);
    QSignalSpy detailSpy(dlg.get(), &CNovaroDlg::detailTextChanged);
    QStringList found;
    dlg->show();
    // Checks the window right after show, again at the newer-version state, and at the final
    // state.
    found << english.Find(dlg.get());
    if (run == QLatin1String("update")) {
        QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), int(tavo::kStateNewerFound), kWait);
        found << english.Find(dlg.get());
        QTest::mouseClick(dlg->findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(dlg->ShownState(), state, kWait);
    found << english.Find(dlg.get());
    // Every status and detail text emitted along the way is checked, not only the texts left at
    // the end.
    for (const QString& text : Texts(statusSpy) + Texts(detailSpy))
        found << english.FindInText(text);
    QCoreApplication::removeTranslator(&korean);
    // An empty spy would let the text check pass without any status having been seen.
    QVERIFY2(!Texts(statusSpy).isEmpty(), "no status shown");
    QCOMPARE(found, QStringList());
}

QTEST_MAIN(NovaroDlgTest)
#include "novaro_dlg_test.moc"
