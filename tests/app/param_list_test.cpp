// The parameter list window over a simulated line: the grid, the in-place
// editor as the drive sees it, the buttons with their questions, parameter
// files between drives and the previous/next slave.
#include "app/kit/ProgressDlg.h"
#include "app/shell/UnsavedStatus.h"
#include "app/shell/ViewBoardList.h"
#include "app/views/param_list/DlgLineCheck.h"
#include "app/views/param_list/DlgParamCompare.h"
#include "app/views/param_list/ViewParamList.h"
#include "app/widgets/DocumentsFolder.h"
#include "app/widgets/FListCtrl.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineBackup.h"
#include "models/BoardInterface.h"
#include "models/DefaultParam.h"
#include "models/ModelFileHeader.h"
#include "platform/Profile.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"
#include "support/qt/UntranslatedTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <memory>

using namespace tavo;

namespace {

// Port number shared by the rig, by every MakePortSlave call and by the disconnect and reconnect
// of the power-cycle test.
constexpr unsigned kCom = 48;
constexpr std::uint32_t kParam = 37; // "Brake Release Delay", 0~2000 on the SERVO models
constexpr std::uint8_t kServo = modelcode::ServoVimaQ;
// Used only by the test that empties this model's definitions; cleanup reloads the tables so later
// tests see them again.
constexpr std::uint8_t kStep = modelcode::StepVimaQ;
// Parameter number to the value that reached the drive.
using Writes = QMap<int, int>;

// Answers the next file dialog with `path`, writing down its filters.
struct XFileAnswer {
    // The file or folder the dialog is made to select.
    QString path;
    // What the dialog showed, filled in when it is answered.
    QStringList filters = {};
    QString suffix = {};
    QString directory = {};
    bool answered = false;
};

// A modal file dialog blocks the calling action inside its own event loop. A 5 ms timer set up
// beforehand finds the dialog there, records what it showed, selects answer.path and accepts it.
// The timer keeps polling until a visible file dialog appears, and answer is held by reference, so
// it must outlive the dialog.
void AnswerNextFileDialog(XFileAnswer& answer)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &answer] {
        // qobject_cast gives null for a message box or any other modal window, so only a file
        // dialog is answered.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        answer.filters = dialog->nameFilters();
        answer.suffix = dialog->defaultSuffix();
        answer.directory = dialog->directory().absolutePath();
        answer.answered = true;
        dialog->selectFile(answer.path);
        static_cast<QDialog*>(dialog)->accept();
        // deleteLater is used because the timer is still inside its own timeout slot; it has no
        // parent, so nothing else deletes it.
        poll->deleteLater();
    });
    poll->start();
}

// Answers every question with `press`, the messages after it with OK.
struct XAnswers {
    // Each box's icon is recorded first. A box that has the chosen button gets it clicked; a box
    // without it, such as a plain message after the question, is closed with Ok.
    explicit XAnswers(QMessageBox::StandardButton press)
    {
        // The callback captures this, so the object must stay alive at one address for as long as
        // boxes can appear.
        boxes.m_onBox = [this, press](QMessageBox& box) {
            icons << box.icon();
            if (QAbstractButton* b = box.button(press))
                b->click();
            else
                box.done(QMessageBox::Ok);
        };
    }
    // The tests read the texts, details and captions gathered here.
    test::CBoxAnswerer boxes;
    QList<QMessageBox::Icon> icons;
};

} // namespace

// Each test builds its line with Start, sets simulated values, connects and opens a view. The
// helpers read and set the simulated drives directly, so the checks compare the window with what
// the drive really holds.
class ParamListTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    // References to the rig's members rather than copies, so they always show what the rig
    // currently holds.
    std::unique_ptr<sim::CSimLine>& line = rig.line;
    CCommMaster& master = rig.master;

    CCommPort* Port() { return rig.Port(); }
    // Reads the simulated drive directly, bypassing the serial protocol, so the value is what
    // reached the drive rather than what the window shows. It stays 0 when the lambda does not
    // run.
    std::int32_t SimRam(std::uint8_t slave, std::uint32_t n)
    {
        std::int32_t value = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().Get(n); });
        return value;
    }
    // The stored copy, read beside SimRam to tell a RAM-only write from a save.
    std::int32_t SimRom(std::uint8_t slave, std::uint32_t n)
    {
        std::int32_t value = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().GetRom(n); });
        return value;
    }
    // A failing QVERIFY here returns only from the lambda or the helper; QtTest still records the
    // failure, but the calling test goes on.
    void SetSimRam(std::uint8_t slave, std::uint32_t n, std::int32_t v)
    {
        QVERIFY(line->WithDrive(slave, [&](sim::CSimDrive& d) { QVERIFY(d.Params().Set(n, v)); }));
    }
    // Every slave gets the same model. Values set with SetSimRam between Start and Connect are
    // what the view loads first.
    void Start(std::initializer_list<std::uint8_t> slaves, std::uint8_t model = kServo)
    {
        std::vector<test::CSimRig::XDrive> drives;
        for (std::uint8_t slave : slaves)
            drives.push_back({slave, model});
        QVERIFY(rig.AddDrives(drives));
    }
    void Connect() { QVERIFY(rig.Connect()); }
    // The window on the slave, its parameters loaded.
    std::unique_ptr<CViewParamList> OpenView(std::uint8_t slave)
    {
        auto view = std::make_unique<CViewParamList>();
        view->show();
        view->OpenDrive(MakePortSlave(kCom, slave));
        // Ready means a drive is attached, loading has ended and the grid is enabled again.
        // Without that within 20 s, nullptr is returned and the caller's QVERIFY fails.
        if (!QTest::qWaitFor([&] { return view->Drive() && !view->IsLoading() && view->Grid()->isEnabled(); },
                             20000))
            return nullptr;
        return view;
    }
    // An empty string when the cell has no item, so a wrong row fails the comparison instead of
    // crashing.
    QString Cell(CViewParamList& view, int parameter, int column)
    {
        QTableWidgetItem* item = view.Grid()->item(parameter, column);
        return item ? item->text() : QString();
    }
    // Scrolling first is needed because the visualRect of a row outside the viewport lies off
    // screen, and the click would miss. The click on the value cell is what opens the in-place
    // editor.
    void ClickValueCell(CViewParamList& view, int parameter)
    {
        QTableWidget* grid = view.Grid();
        grid->scrollToItem(grid->item(parameter, CViewParamList::ColValue));
        const QRect cell = grid->visualRect(grid->model()->index(parameter, CViewParamList::ColValue));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    // Runs once before all tests.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    // The definition tables are reloaded after each test because one test empties the step model's
    // definitions in the master.
    void cleanup()
    {
        rig.Stop();
        QVERIFY(master.LoadDefinitionTables());
    }

    // A backup and a restore of the line say which drive of how many they are at; the backup says
    // which drives went into which folder.
    void backupAndRestoreNameTheDriveOfHowManyAndTheFolder()
    {
        Start({1, 2});
        Connect();
        auto view = OpenView(1);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("line"));
        QVERIFY(QDir().mkpath(folder));
        QStringList shown;
        QTimer watch; // runs at every pump of the progress window
        watch.setInterval(0);
        // Records each distinct status text of a visible progress window. With interval 0 the
        // timer fires whenever events are processed, including the pumping the progress window
        // does during the long operation.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (CProgressDlg* p : view->findChildren<CProgressDlg*>())
                if (p->isVisible() && !shown.contains(p->StatusText()))
                    shown << p->StatusText();
        });
        watch.start();
        // The backup asks for its folder through a file dialog, answered here with the folder just
        // made.
        XFileAnswer answer{folder};
        AnswerNextFileDialog(answer);
        {
            XAnswers ok(QMessageBox::Ok);
            view->OnBackup();
            QVERIFY(answer.answered);
            // The summary says the save is done, and its detail names the two slaves started and
            // the folder.
            QCOMPARE(ok.boxes.m_texts, QStringList{"Saving to file is done."});
            QCOMPARE(ok.boxes.m_details,
                     QStringList{QStringLiteral("Saved the drives on slaves 1, 2 into the folder %1.").arg(folder)});
        }
        // Each drive is counted against the total of 2 drives on the line.
        const QStringList each{QStringLiteral("Drive 1 of 2: slave 1"), QStringLiteral("Drive 2 of 2: slave 2")};
        for (const QString& text : each)
            QVERIFY2(shown.contains(text), qPrintable(shown.join(QLatin1Char('|'))));
        // Cleared so the restore must show the same per-drive texts on its own.
        shown.clear();
        {
            XAnswers yes(QMessageBox::Yes);
            view->RestoreFrom(folder);
            // value(0) gives an empty string if no box appeared, so the comparison fails instead
            // of reading past the end.
            QCOMPARE(yes.boxes.m_texts.value(0), QStringLiteral("Do you really want to restore the drives listed?"));
        }
        for (const QString& text : each)
            QVERIFY2(shown.contains(text), qPrintable(shown.join(QLatin1Char('|'))));
    }

    // A restore that did not take says, per drive of the backup, what it
    // holds now; that and the progress of backup and restore speak the
    // user's language.
    void aFailedRestoreSaysWhatEachDriveHoldsInTheUsersLanguage_data()
    {
        QTest::addColumn<bool>("korean");
        QTest::newRow("English") << false;
        QTest::newRow("Korean") << true;
    }

    void aFailedRestoreSaysWhatEachDriveHoldsInTheUsersLanguage()
    {
        QFETCH(bool, korean);
        Start({1, 2});
        Connect();
        QTranslator translator;
        if (korean) {
            // Installed before the view opens and the backup runs, so every text they show goes
            // through the Korean catalogue.
            QVERIFY(translator.load(QStringLiteral(":/i18n/tavomotion_ko.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        const test::CUntranslatedTexts english{QStringLiteral(TAVOMOTION_TS)};
        // More than 50 source entries guard against an unread or empty list, which would let the
        // check at the end pass with nothing compared.
        QVERIFY(english.EntryCount() > 50);
        auto view = OpenView(1);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("line"));
        QVERIFY(QDir().mkpath(folder));
        QStringList shown;
        QTimer watch; // runs at every pump of the progress window
        watch.setInterval(0);
        // Empty status texts are skipped here, so only texts with words reach the language check
        // at the end.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (CProgressDlg* p : view->findChildren<CProgressDlg*>())
                if (p->isVisible() && !p->StatusText().isEmpty() && !shown.contains(p->StatusText()))
                    shown << p->StatusText();
        });
        watch.start();
        XFileAnswer answer{folder};
        AnswerNextFileDialog(answer);
        QStringList said;
        {
            XAnswers ok(QMessageBox::Ok);
            view->OnBackup();
            QVERIFY(answer.answered);
            // Every message and detail of the backup is kept for the language check at the end.
            said << ok.boxes.m_texts << ok.boxes.m_details;
        }
        // Slave 2 now takes no new value of the parameter the backup restores.
        SetSimRam(2, kParam, 1500);
        // The backup was taken before 1500 was set, so the restore writes the earlier value and
        // slave 2 keeps 1500. That write is the failure the summary reports.
        QVERIFY(line->WithDrive(2, [](sim::CSimDrive& d) { d.SetParameterStuck(kParam, true); }));
        QString holds;
        {
            XAnswers yes(QMessageBox::Yes);
            view->RestoreFrom(folder);
            said << yes.boxes.m_texts << yes.boxes.m_details;
            // The last detail shown is the per-drive summary; value gives an empty string if there
            // was none.
            holds = yes.boxes.m_details.value(yes.boxes.m_details.size() - 1);
        }
        watch.stop();
        QCoreApplication::removeTranslator(&translator);
        // At least one progress text per drive.
        QVERIFY2(shown.size() >= 2, qPrintable(shown.join(QLatin1Char('|'))));
        // The value that did not take is a failure of its own; every part was sent.
        const QStringList lines = holds.split(QLatin1Char('\n'));
        const QStringList each =
            korean ? QStringList{QStringLiteral("슬레이브 1: 기록됨: 파라미터, I/O 맵, 위치 테이블"),
                                 QStringLiteral("슬레이브 2: 기록됨: 파라미터, I/O 맵, 위치 테이블")}
                   : QStringList{QStringLiteral("Slave 1: written: parameters, I/O map, position table"),
                                 QStringLiteral("Slave 2: written: parameters, I/O map, position table")};
        // The last two lines are the per-slave summaries, each naming all three parts written. The
        // lines before them describe the value that did not take, hence more than two lines.
        QVERIFY2(lines.size() > 2, qPrintable(holds));
        QCOMPARE(lines.mid(lines.size() - 2), each);
        // Only in the Korean run: every progress text, message and detail is searched for English
        // source texts left untranslated, and none may be found.
        if (korean) {
            QStringList left;
            for (const QString& text : shown + said)
                left << english.FindInText(text);
            QCOMPARE(left, QStringList());
        }
    }

    // A file saved before files carried the suite's end mark loads, and the
    // window says that it could not be checked whole; a file of ours says nothing more.
    void anOldFileLoadsWithAWarning_data()
    {
        // The Korean row uses an old file only; a current file shows no box.
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("korean");
        QTest::newRow("old file") << true << false;
        QTest::newRow("old file, Korean") << true << true;
        QTest::newRow("file of this suite") << false << false;
    }

    void anOldFileLoadsWithAWarning()
    {
        QFETCH(bool, old);
        QFETCH(bool, korean);
        Start({1});
        Connect();
        QTranslator translator;
        if (korean) {
            QVERIFY(translator.load(QStringLiteral(":/i18n/tavomotion_ko.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        auto view = OpenView(1);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.fpt"));
        CBoardInterface* drive = view->Drive();
        // The callback fills the profile from the drive, so the file holds the drive's present
        // values under its model name.
        QVERIFY(SaveDriveFile(path.toStdString(), drive->GetModelName(),
                              [drive](CProfile& p) { drive->WriteParametersTo(p); }));
        // An old file is made by deleting the suite line and cutting the text from the last [End]
        // on, so the file has neither mark.
        if (old) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            text.replace("Suite=Tavo-MOTION\n", "");
            text.truncate(text.lastIndexOf("[End]"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // write returns the number of bytes written, so a short write fails here.
            QCOMPARE(file.write(text), text.size());
            file.close();
        }
        XFileAnswer answer{path};
        AnswerNextFileDialog(answer);
        XAnswers ok(QMessageBox::Ok);
        view->OnLoadFile();
        QVERIFY(answer.answered);
        // Removed right after the load, since the box texts were already captured.
        QCoreApplication::removeTranslator(&translator);
        if (korean) {
            QCOMPARE(ok.boxes.m_texts,
                     QStringList{
                         QStringLiteral("이 파일은 Tavo-MOTION(또는 그 이전 버전)로 저장된 것이 아니어서, 보내기 전에 "
                                        "파일 전체를 검사할 수 없었습니다.")});
            // The detail is the path with the platform's own separators.
            QCOMPARE(ok.boxes.m_details, QStringList{QDir::toNativeSeparators(path)});
        } else if (old) {
            QCOMPARE(ok.boxes.m_texts,
                     QStringList{QStringLiteral("The file was not saved by Tavo-MOTION (or by an older version): it "
                                                "could not be checked whole before it was sent.")});
            QCOMPARE(ok.boxes.m_details, QStringList{QDir::toNativeSeparators(path)});
        } else {
            // A file with both marks loads without any message.
            QCOMPARE(ok.boxes.m_texts, QStringList());
        }
    }

    // The comment column's value texts are the program's and speak the user's language.
    void valueTextsAreTranslatedNamesAreNot()
    {
        Start({3});
        // Values chosen so the comment column has a value text for each of the two parameters
        // checked below.
        SetSimRam(3, param::LimitInputLevel, 1);
        SetSimRam(3, param::HwLimitStopMode, 0);
        Connect();
        QTranslator korean;
        QVERIFY(korean.load(QStringLiteral(":/i18n/tavomotion_ko.qm")));
        // The translator is on only while the view opens and loads. The grid still shows Korean
        // after removal, so those texts are set at load time, and later tests run in English.
        QCoreApplication::installTranslator(&korean);
        auto view = OpenView(3);
        QCoreApplication::removeTranslator(&korean);
        QVERIFY(view);
        // Expected comment texts for the values set above, as the Korean catalogue gives them.
        const std::pair<std::uint32_t, QString> comments[] = {{param::LimitInputLevel, QStringLiteral("하이 액티브")},
                                                              {param::HwLimitStopMode, QStringLiteral("비상 정지")}};
        for (const auto& [parameter, text] : comments)
            QCOMPARE(Cell(*view, int(parameter), CViewParamList::ColComment), text);
    }

    void gridShowsEveryDefinitionAndTheDrivesValues()
    {
        Start({3});
        SetSimRam(3, 13, -5000);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QTableWidget* grid = view->Grid();
        CBoardInterface* drive = view->Drive();
        QCOMPARE(grid->columnCount(), 7);
        QCOMPARE(grid->rowCount(), int(drive->GetParameterCount()));
        QStringList headers;
        for (int c = 0; c < grid->columnCount(); ++c)
            headers << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"No.", "Name", "Unit", "Field", "Default", "Value", "Comment"}));
        const int dpi = view->logicalDpiX();
        // Widths are in twips, 1440 per inch, converted at the view's logical DPI with integer
        // division: 2800 twips at 96 dpi is 2800*96/1440 = 186 pixels.
        const QList<int> twips{600, 2800, 900, 1400, 1200, 1200, 1200};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(grid->columnWidth(c), twips[c] * dpi / 1440);

        QCOMPARE(Cell(*view, kParam, CViewParamList::ColNo), QStringLiteral("37"));
        QCOMPARE(Cell(*view, kParam, CViewParamList::ColField), QStringLiteral("0~2000"));
        // Parameter 13's field is symmetric, shown with a plus-minus sign, and its default is the
        // lower end of that field.
        QCOMPARE(Cell(*view, 13, CViewParamList::ColField), QStringLiteral("\u00B1134217727"));
        QCOMPARE(Cell(*view, 13, CViewParamList::ColValue), QStringLiteral("-5000"));
        QCOMPARE(Cell(*view, 13, CViewParamList::ColDefault), QStringLiteral("-134217727"));
        // Row 1 stands for all rows: the numeric columns are right aligned and vertically centred.
        for (int c : {CViewParamList::ColField, CViewParamList::ColDefault, CViewParamList::ColValue})
            QCOMPARE(Qt::Alignment(grid->item(1, c)->textAlignment()), Qt::AlignRight | Qt::AlignVCenter);
        // Every row must show the drive's RAM value. Its comment must be the drive's value text
        // for that value, or empty when GetParameterValueText returns null.
        for (int p = 0; p < grid->rowCount(); ++p) {
            QCOMPARE(Cell(*view, p, CViewParamList::ColValue), QString::number(SimRam(3, p)));
            const char* text = drive->GetParameterValueText(p, SimRam(3, p));
            QCOMPARE(Cell(*view, p, CViewParamList::ColComment), QString::fromLocal8Bit(text ? text : ""));
        }
    }

    // With the master's definitions for the step model emptied before the drive is added, a drive
    // of that model opens with no rows but keeps the seven-column header; cleanup reloads the
    // tables.
    void aModelWithoutDefinitionsShowsOnlyTheHeaderRow()
    {
        *master.GetDefinitions(kStep) = CDefaultParam{};
        Start({1}, kStep);
        Connect();
        auto view = OpenView(1);
        QVERIFY(view);
        QCOMPARE(view->Grid()->rowCount(), 0);
        QCOMPARE(view->Grid()->columnCount(), 7);
        // The header stays visible even with zero rows.
        QVERIFY(view->Grid()->horizontalHeader()->isVisible());
    }

    void keySequencesWriteTheWholeValueToTheirOwnParameterOnly_data()
    {
        // Steps: cN clicks the value cell of parameter N, tTEXT types, the
        // rest are keys to whatever has the keyboard (the editor or the grid).
        // Parameters 36 (10~300), 37 and 38 (0~2000) start at 250, 300, 100.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<Writes>("written");
        QTest::addColumn<bool>("redAtEnd");
        using W = Writes;
        // Enter writes 150 to 37, Down moves the grid to 38, and typing there opens the editor on
        // 38.
        QTest::newRow("Enter, Down, type") << "c37 t150 Enter Down t2 Enter" << W{{37, 150}, {38, 2}} << false;
        // Down while the editor holds text commits it and moves the editor to 38.
        QTest::newRow("Down while typing") << "c37 t150 Down t2 Enter" << W{{37, 150}, {38, 2}} << false;
        QTest::newRow("Tab") << "c37 t1001 Tab t9 Tab" << W{{37, 1001}, {38, 9}} << false;
        // Backtab, sent with Shift, commits and moves up to 36, whose range 10~300 accepts 99.
        QTest::newRow("Shift+Tab") << "c37 t1001 Backtab t99 Enter" << W{{37, 1001}, {36, 99}} << false;
        // Enter on an untouched editor writes nothing; F2 on the row below opens the editor there.
        QTest::newRow("F2 on the next row") << "c37 Enter Down F2 t77 Enter" << W{{38, 77}} << false;
        // The first Up commits 5 to 37 and moves to 36. The second moves to 35 without a write, so
        // 35 goes from 30 to 20.
        QTest::newRow("Up on a row typed over") << "c37 t5 Up Up t20 Enter" << W{{37, 5}, {35, 20}} << false;
        QTest::newRow("Esc puts back") << "c37 t150 Esc" << W{} << false;
        QTest::newRow("Esc then a value") << "c37 t150 Esc t160 Enter" << W{{37, 160}} << false;
        // 12a fails the number rule, so Enter keeps the editor open and red and sends nothing.
        QTest::newRow("trailing letter") << "c37 t12a Enter" << W{} << true;
        // 5000 is outside 0~2000, so Down is refused and the editor stays on 37. The 1 is typed
        // into that same editor, Tab is refused again, and the editor ends red.
        QTest::newRow("refused stays in its row") << "c37 t5000 Down t1 Tab" << W{} << true;
        // Esc after a refused Enter puts the old value back, so the editor does not end red.
        QTest::newRow("refused then Esc") << "c37 t5000 Enter Esc" << W{} << false;
        QTest::newRow("lone minus") << "c37 t- Tab" << W{} << true;
        // Typing the value the drive already holds sends no request.
        QTest::newRow("same value") << "c37 t300 Enter" << W{} << false;
        // Clicking another value cell commits the open edit first.
        QTest::newRow("another cell clicked") << "c37 t150 c36 t20 Enter" << W{{37, 150}, {36, 20}} << false;
    }

    void keySequencesWriteTheWholeValueToTheirOwnParameterOnly()
    {
        QFETCH(QString, steps);
        QFETCH(Writes, written);
        QFETCH(bool, redAtEnd);
        Start({3});
        SetSimRam(3, 35, 30);
        SetSimRam(3, 36, 250);
        SetSimRam(3, 37, 300);
        SetSimRam(3, 38, 100);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        const int count = view->Grid()->rowCount();
        QList<int> before;
        for (int p = 0; p < count; ++p)
            before << SimRam(3, p);
        // Only the editor on the line from here.
        Port()->StopWorker();
        // From here each written parameter must cost exactly one request, and a refused, unchanged
        // or cancelled value none, as compared after the steps.
        const unsigned requests = line->Counts().requests;
        const QMap<QString, Qt::Key> keys{{"Enter", Qt::Key_Return}, {"Down", Qt::Key_Down},       {"Up", Qt::Key_Up},
                                          {"Tab", Qt::Key_Tab},      {"Backtab", Qt::Key_Backtab}, {"F2", Qt::Key_F2},
                                          {"Esc", Qt::Key_Escape}};
        // Keys go where the keyboard would be: the editor while it shows, otherwise the grid,
        // without relying on real focus.
        auto target = [&]() -> QWidget* {
            return view->Editor()->isVisible() ? static_cast<QWidget*>(view->Editor()) : view->Grid();
        };
        // A step beginning with c and a digit is a click. A step beginning with a lowercase t is
        // typed one character at a time, so Tab is not taken as typing. The names in keys are
        // single key presses.
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step.startsWith(QLatin1Char('c')) && step.size() > 1 && step[1].isDigit())
                ClickValueCell(*view, step.mid(1).toInt());
            else if (step.startsWith(QLatin1Char('t')) && step.size() > 1 && !keys.contains(step))
                for (QChar c : step.mid(1))
                    QTest::keyClicks(target(), QString(c));
            else if (keys.contains(step))
                QTest::keyClick(target(), keys[step], step == "Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Every parameter is compared with its value before the steps, so a write landing on a
        // neighbouring row shows up as an extra entry.
        QMap<int, int> changed;
        for (int p = 0; p < count; ++p)
            if (SimRam(3, p) != before[p])
                changed.insert(p, SimRam(3, p));
        QCOMPARE(changed, written);
        QCOMPARE(line->Counts().requests - requests, unsigned(written.size()));
        for (auto it = written.begin(); it != written.end(); ++it)
            QCOMPARE(Cell(*view, it.key(), CViewParamList::ColValue), QString::number(it.value()));
        // Ending red means the editor is still visible and invalid and its base colour is the
        // invalid colour; both checks must agree with the row.
        QCOMPARE(view->Editor()->IsInvalid() && view->Editor()->isVisible(), redAtEnd);
        QCOMPARE(view->Editor()->palette().color(QPalette::Base) == QColor::fromRgb(CValueEdit::kInvalidColour),
                 redAtEnd);
    }

    void undoWritesBackWhatEachChangeReplacedAndTheMarksFollow()
    {
        Start({3});
        SetSimRam(3, 37, 300);
        SetSimRam(3, 38, 100);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        CBoardInterface* drive = view->Drive();
        QVERIFY(!drive->IsParameterUnsaved(37) && !drive->IsParameterUnsaved(38));
        auto change = [&](int parameter, const char* text) {
            ClickValueCell(*view, parameter);
            QTest::keyClicks(view->Editor(), QString::fromLatin1(text));
            QTest::keyClick(view->Editor(), Qt::Key_Return);
        };
        // Three writes fill the undo stack: 37 from 300 to 150, 38 from 100 to 5, 37 from 150 to
        // 160. Each undo writes back what its change replaced, so the undos give 37=150, then
        // 38=100, then 37=300.
        change(37, "150");
        change(38, "5");
        change(37, "160");
        QCOMPARE(SimRam(3, 37), 160);
        QCOMPARE(view->UndoDepth(), std::size_t(3));
        // Ctrl+Z in an unchanged editor is the window's; the editor follows.
        ClickValueCell(*view, 37);
        QVERIFY(view->Editor()->isVisible());
        QTest::keyClick(view->Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(SimRam(3, 37), 150);
        QCOMPARE(Cell(*view, 37, CViewParamList::ColValue), QStringLiteral("150"));
        QCOMPARE(view->Editor()->text(), QStringLiteral("150"));
        QTest::keyClick(view->Editor(), Qt::Key_Escape);
        // 37 holds 150, not the 300 it was loaded with, so it is still marked.
        QVERIFY(drive->IsParameterUnsaved(37));
        QTest::keyClick(view->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(SimRam(3, 38), 100);
        // 38 is back at the value it was loaded with, so both the drive and its row drop the mark.
        QVERIFY(!drive->IsParameterUnsaved(38));
        QVERIFY(!RowMarkedUnsaved(*view, 38));
        QTest::keyClick(view->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(SimRam(3, 37), 300);
        QVERIFY(!drive->IsParameterUnsaved(37));
        // After the third undo no parameter differs from what was loaded, so the drive has no
        // unsaved change at all.
        QVERIFY(!drive->HasUnsavedChanges());
        // Nothing left: nothing sent.
        Port()->StopWorker();
        const unsigned requests = line->Counts().requests;
        // The stack is now empty, so a further Ctrl+Z must send no request.
        QTest::keyClick(view->Grid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(line->Counts().requests, requests);

        // Typing in the editor keeps its own undo of the text.
        ClickValueCell(*view, 37);
        QTest::keyClicks(view->Editor(), QStringLiteral("7"));
        // With typed text, Ctrl+Z undoes the typing inside the editor rather than a change on the
        // drive.
        QTest::keyClick(view->Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(line->Counts().requests, requests);
        QCOMPARE(SimRam(3, 37), 300);
    }

    void undoAfterAStoreToRomLeavesTheParameterMarked()
    {
        Start({3});
        SetSimRam(3, 37, 300);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        ClickValueCell(*view, 37);
        QTest::keyClicks(view->Editor(), QStringLiteral("150"));
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        CBoardInterface* drive = view->Drive();
        QVERIFY(drive->IsParameterUnsaved(37));
        // Saving makes ROM hold 150, so the mark clears.
        QVERIFY(drive->SaveAllParameters());
        QVERIFY(!drive->IsParameterUnsaved(37));
        // Undo writes 300 to RAM only. RAM now differs from ROM's 150, so the parameter is marked
        // again even though it is back at its loaded value.
        QVERIFY(view->UndoLastChange());
        QCOMPARE(SimRam(3, 37), 300);
        QCOMPARE(SimRom(3, 37), 150);
        QVERIFY(drive->IsParameterUnsaved(37));
    }

    void editorHidesOnScrollAndFocusLossAndTheWheelMovesOneLine()
    {
        Start({3});
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QScrollBar* bar = view->Grid()->verticalScrollBar();
        // A few lines of scroll range are needed for the one-line move to be seen.
        QTRY_VERIFY(bar->maximum() > 2);
        ClickValueCell(*view, 1);
        QVERIFY(view->Editor()->isVisible());
        const int at = bar->value();
        // One wheel notch is an angle delta of 120, and -120 scrolls down. The grid must move
        // exactly one line, not the usual several.
        QWheelEvent down(QPointF(10, 10), view->Grid()->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                         Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->Grid()->viewport(), &down);
        QCOMPARE(bar->value(), at + 1);
        QVERIFY(!view->Editor()->isVisible());

        // Focus moves only inside the active window.
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        ClickValueCell(*view, 2);
        QTRY_VERIFY(view->Editor()->hasFocus());
        // Giving focus to another button is a focus loss for the editor, which must then hide.
        view->findChild<QPushButton*>(QStringLiteral("btnSaveRom"))->setFocus();
        QTRY_VERIFY(!view->Editor()->isVisible());
    }

    void setDefaultAsksThenWritesEveryDefaultAndReloads()
    {
        Start({3});
        SetSimRam(3, kParam, 1234);
        SetSimRam(3, 13, -77);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        const CBoardInterface& drive = *view->Drive();
        const std::int32_t romBefore = SimRom(3, kParam);
        {
            // "No" sends nothing.
            XAnswers no(QMessageBox::No);
            // The worker is stopped while the question is answered No, so the request count can
            // change only through the window. It is started again for the Yes path, which reloads.
            const unsigned before = line->Counts().requests;
            Port()->StopWorker();
            view->OnSetDefault();
            QCOMPARE(no.boxes.m_texts,
                     QStringList{"Do you really want to set parameters to default value?"});
            QCOMPARE(no.boxes.m_captions, QStringList{"Set to default value"});
            QCOMPARE(no.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
            QCOMPARE(line->Counts().requests, before);
            Port()->StartWorker();
        }
        XAnswers yes(QMessageBox::Yes);
        view->OnSetDefault();
        QCOMPARE(yes.boxes.m_texts.size(), 1);
        // Yes starts a reload at once; the wait allows up to 20 s for it to end.
        QVERIFY(view->IsLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsLoading(), 20000);
        // Every parameter now holds its definition's default, both on the drive and in the grid.
        for (std::uint32_t p = 0; p < drive.GetParameterCount(); ++p) {
            const std::int32_t def = drive.GetParamItemInfo(p)->GetDefault();
            QCOMPARE(SimRam(3, p), def);
            QCOMPARE(Cell(*view, int(p), CViewParamList::ColValue), QString::number(def));
        }
        // RAM only.
        QCOMPARE(SimRom(3, kParam), romBefore);
    }

    void loadRomAndSaveToRomAskAndMoveValuesBetweenRamAndRom()
    {
        Start({3});
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        const std::int32_t rom = SimRom(3, kParam);
        // RAM is set 11 above ROM, so loading from ROM visibly changes it.
        QVERIFY(view->Drive()->SetParameter(kParam, rom + 11));
        QCOMPARE(SimRam(3, kParam), rom + 11);
        {
            XAnswers yes(QMessageBox::Yes);
            view->OnLoadRom();
            QCOMPARE(yes.boxes.m_texts, QStringList{"Do you really want to load saved data?"});
            QCOMPARE(yes.boxes.m_captions, QStringList{"Load Parameters from ROM"});
        }
        QCOMPARE(SimRam(3, kParam), rom);
        QCOMPARE(Cell(*view, kParam, CViewParamList::ColValue), QString::number(rom));

        QVERIFY(view->Drive()->SetParameter(kParam, rom + 22));
        {
            XAnswers no(QMessageBox::No);
            view->OnSaveRom();
            QCOMPARE(no.boxes.m_texts, QStringList{"Do you really want to save it?"});
        }
        // No keeps ROM at its old value.
        QCOMPARE(SimRom(3, kParam), rom);
        XAnswers yes(QMessageBox::Yes);
        view->OnSaveRom();
        // Yes is followed by a done message with the same caption, which XAnswers closes with Ok.
        QCOMPARE(yes.boxes.m_texts, (QStringList{"Do you really want to save it?", "Saving is done."}));
        QCOMPARE(yes.boxes.m_captions, (QStringList{"Save Parameters to ROM", "Save Parameters to ROM"}));
        // Both RAM and ROM now hold rom + 22.
        QCOMPARE(SimRom(3, kParam), rom + 22);
        QCOMPARE(SimRam(3, kParam), rom + 22);
    }

    void aFileSavedFromOneDriveLoadsIntoAnotherOfTheSameModel()
    {
        Start({3, 7});
        const QList<std::pair<std::uint32_t, std::int32_t>> values{{13, -5000}, {22, -123}, {23, 4567}, {kParam, 1500}};
        for (auto [n, v] : values)
            SetSimRam(3, n, v);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QTemporaryDir dir;
        // The name is given without a suffix; the dialog's default suffix fpt makes the file
        // drive3.fpt.
        XFileAnswer save{dir.filePath(QStringLiteral("drive3"))};
        AnswerNextFileDialog(save);
        {
            XAnswers ok(QMessageBox::Ok);
            view->OnSaveFile();
            QCOMPARE(ok.boxes.m_texts, QStringList{"Saving to file is done."});
            QCOMPARE(ok.boxes.m_captions, QStringList{"Save parameters to file"});
        }
        QCOMPARE(save.filters, QStringList{"Parameter File(*.fpt)"});
        QCOMPARE(save.suffix, QStringLiteral("fpt"));
        // The save dialog opens in the documents folder.
        QCOMPARE(save.directory, QDir(DocumentsFolder()).absolutePath());
        const QString path = dir.filePath(QStringLiteral("drive3.fpt"));
        // The file header names the model of the drive it came from, which a load checks against.
        QCOMPARE(QString::fromStdString(ReadModelHeader(path.toStdString())),
                 QString::fromLatin1(view->Drive()->GetModelName()));

        // To the other drive through the next button.
        QTest::mouseClick(view->findChild<CSlaveSelector*>()->NextButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && view->Drive()->GetSlaveNo() == 7 && !view->IsLoading(), 20000);
        // Slave 7 must differ before loading, so equal values afterwards can only come from the
        // file.
        QVERIFY(SimRam(7, 13) != -5000);
        XFileAnswer load{path};
        AnswerNextFileDialog(load);
        {
            XAnswers ok(QMessageBox::Ok);
            view->OnLoadFile();
            // A file of the same model loads without any box.
            QVERIFY(ok.boxes.m_texts.isEmpty());
        }
        // The load dialog also offers all files, unlike the save dialog.
        QCOMPARE(load.filters, (QStringList{"Parameter File(*.fpt)", "All Files(*.*)"}));
        for (std::uint32_t p = 0; p < view->Drive()->GetParameterCount(); ++p)
            QCOMPARE(SimRam(7, p), SimRam(3, p));
        QCOMPARE(Cell(*view, 13, CViewParamList::ColValue), QStringLiteral("-5000"));
    }

    void aFileOfAnotherModelIsRefusedAndNothingIsSent()
    {
        Start({3});
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("step.fpt"));
        // The header names another model; the content hardly matters, since the file is refused
        // before any value is sent.
        QVERIFY(SaveDriveFile(path.toStdString(), "Tavo-STEP Vima-Q-ST", [](CProfile& p) {
            p.SetInt("Parameter", "ParamCnt", 1);
            p.SetInt("Parameter", "0", 3);
        }));
        // The worker is stopped, so any request counted afterwards could come only from the load.
        Port()->StopWorker();
        const unsigned before = line->Counts().requests;
        XFileAnswer load{path};
        AnswerNextFileDialog(load);
        XAnswers ok(QMessageBox::Ok);
        view->OnLoadFile();
        QVERIFY(load.answered);
        QCOMPARE(ok.boxes.m_texts,
                 QStringList{"It is NOT a paramerer file or not a supported one.\nPlease check it again."});
        QCOMPARE(ok.boxes.m_captions, QStringList{"Load Parameters from file"});
        QCOMPARE(ok.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        QCOMPARE(line->Counts().requests, before);
    }

    void previousAndNextStepOverTheDrivesPresent()
    {
        // Slaves 1, 2 and 4 to 6 are absent, so previous and next jump over them: from 3, next
        // goes to 7, and two previous clicks go from 7 to 3 to 0.
        Start({0, 3, 7});
        SetSimRam(7, kParam, 777);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        auto* selector = view->findChild<CSlaveSelector*>();
        QVERIFY(selector->PreviousButton()->isEnabled());
        QVERIFY(selector->NextButton()->isEnabled());
        QTest::mouseClick(selector->NextButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && view->Drive()->GetSlaveNo() == 7 && !view->IsLoading(), 20000);
        QCOMPARE(Cell(*view, kParam, CViewParamList::ColValue), QStringLiteral("777"));
        // 7 is the highest drive present, so next is disabled there; at 0, previous is disabled
        // likewise.
        QVERIFY(!selector->NextButton()->isEnabled());
        QTest::mouseClick(selector->PreviousButton(), Qt::LeftButton);
        QTest::mouseClick(selector->PreviousButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && view->Drive()->GetSlaveNo() == 0 && !view->IsLoading(), 20000);
        QCOMPARE(selector->Edit()->text(), QStringLiteral("0"));
        QVERIFY(!selector->PreviousButton()->isEnabled());
        // Slave 0 is a drive like the others, and the default button works for it.
        QVERIFY(view->findChild<QPushButton*>(QStringLiteral("btnDefault"))->isEnabled());
    }

    // A drive's row in the board list carries the unsaved mark.
    static bool BoardRowMarked(CViewBoardList& boards, std::uint8_t slave)
    {
        CFListCtrl* list = boards.List();
        // The first child of the root is taken as the port row and its children as the slave rows,
        // matched by the text Slave N. The result is false when no row matches.
        const CFListCtrl::Handle portRow = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
        for (CFListCtrl::Handle row = list->GetNextRow(portRow, CFListRows::NEXT_CHILD); row != CFListCtrl::ROW_NONE;
             row = list->GetNextRow(row, CFListRows::NEXT_SIBLING))
            if (list->GetCellText(row, 0) == QStringLiteral("Slave %1").arg(slave))
                return list->Rows().GetRow(row)->items[0].nImage == CViewBoardList::kUnsavedImage;
        return false;
    }
    static bool RowMarkedUnsaved(CViewParamList& view, int parameter)
    {
        // The unsaved mark is an icon in the No. column; a row without it has a null icon.
        return !view.Grid()->item(parameter, CViewParamList::ColNo)->icon().isNull();
    }

    void writesStayMarkedUntilSavedToRomAndAPowerCycleBringsBackRom()
    {
        Start({3, 5});
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        // Built on the master with no parent; it is shown only while some drive has changes not
        // saved to ROM.
        CUnsavedStatus status(master, nullptr);
        CViewBoardList boards;
        boards.RefreshList();
        QVERIFY(status.isHidden());
        QVERIFY(!BoardRowMarked(boards, 3));
        const std::int32_t rom13 = SimRom(3, 13);

        // Writing 5 to the brake delay marks that row only, not row 13, and makes the status count
        // one drive.
        ClickValueCell(*view, kParam);
        QTest::keyClicks(view->Editor(), QStringLiteral("5"));
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QCOMPARE(SimRam(3, kParam), 5);
        QVERIFY(RowMarkedUnsaved(*view, kParam));
        QVERIFY(!RowMarkedUnsaved(*view, 13));
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("1 drive(s) with changes not saved to ROM"), 5000);
        QVERIFY(!status.isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(BoardRowMarked(boards, 3), 5000);
        QVERIFY(!BoardRowMarked(boards, 5));
        // The second drive counts on its own.
        QVERIFY(Port()->GetDrive(5)->SetParameter(13, -1));
        // Slave 5 was written through the port's drive object, bypassing the window, so the count
        // follows the drives and not the grid.
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("2 drive(s) with changes not saved to ROM"), 5000);

        {
            XAnswers yes(QMessageBox::Yes);
            // Saving to ROM clears slave 3 only; slave 5 keeps its mark, so the count drops back
            // to one.
            view->OnSaveRom();
        }
        QCOMPARE(SimRom(3, kParam), 5);
        QVERIFY(!RowMarkedUnsaved(*view, kParam));
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("1 drive(s) with changes not saved to ROM"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!BoardRowMarked(boards, 3), 5000);
        QVERIFY(BoardRowMarked(boards, 5));

        // A later write on slave 3 marks row 13, while the row already saved stays clear.
        QVERIFY(view->Drive()->SetParameter(13, -9));
        QTRY_VERIFY_WITH_TIMEOUT(RowMarkedUnsaved(*view, 13), 5000);
        QVERIFY(!RowMarkedUnsaved(*view, kParam));

        // Off and on again: RAM comes back from ROM, the unsaved value is gone.
        view.reset();
        // With the window already closed, the port is disconnected and the simulated drive is
        // power-cycled while nothing is connected. The view is then opened again, so its values
        // come fresh from the drive.
        master.Disconnect(kCom);
        QVERIFY(line->WithDrive(3, [](sim::CSimDrive& d) { d.PowerCycle(); }));
        QCOMPARE(master.Connect(kCom, 115200), int(CCommMaster::ConnectOk));
        view = OpenView(3);
        QVERIFY(view);
        // Row 13 shows rom13 again because -9 was never saved, while the brake delay keeps the 5
        // that was saved; no row carries a mark.
        QCOMPARE(Cell(*view, 13, CViewParamList::ColValue), QString::number(rom13));
        QCOMPARE(Cell(*view, kParam, CViewParamList::ColValue), QStringLiteral("5"));
        for (int p = 0; p < view->Grid()->rowCount(); ++p)
            QVERIFY2(!RowMarkedUnsaved(*view, p), qPrintable(QString::number(p)));
        QTRY_VERIFY_WITH_TIMEOUT(status.isHidden(), 5000);
    }

    void valuesOffTheirDefaultStandOutAndTheFilterKeepsTheEditorWorking()
    {
        Start({3});
        SetSimRam(3, kParam, 300);
        SetSimRam(3, 13, -5);
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QTableWidget* grid = view->Grid();
        // A value is bold exactly when it differs from its definition's default; here only the two
        // parameters set above differ.
        for (int p = 0; p < grid->rowCount(); ++p) {
            const bool offDefault = SimRam(3, p) != view->Drive()->GetParamItemInfo(p)->GetDefault();
            QCOMPARE(grid->item(p, CViewParamList::ColValue)->font().bold(), offDefault);
            QCOMPARE(offDefault, p == int(kParam) || p == 13);
        }

        const auto shown = [grid] {
            QList<int> rows;
            for (int p = 0; p < grid->rowCount(); ++p)
                if (!grid->isRowHidden(p))
                    rows << p;
            return rows;
        };
        struct XCase {
            QString filter;
            QList<int> rows;
        };
        // A number finds its own row, and limit matches nine rows. The blanks around MSEC and its
        // upper case do not stop six rows matching, and text found nowhere hides every row.
        const QList<XCase> cases = {
            {QStringLiteral("37"), {37}},
            {QStringLiteral("limit"), {12, 13, 14, 15, 16, 27, 29, 31, 36}},
            {QStringLiteral(" MSEC "), {3, 4, 8, 19, 37, 38}},
            {QStringLiteral("no such thing"), {}},
        };
        for (const XCase& c : cases) {
            // Cleared before each case so the filters do not add up.
            view->FilterBox()->clear();
            QTest::keyClicks(view->FilterBox(), c.filter);
            QCOMPARE(shown(), c.rows);
        }
        view->FilterBox()->clear();
        // An empty filter shows every row again.
        QCOMPARE(shown().size(), grid->rowCount());

        // The editor on a row the filter left.
        QTest::keyClicks(view->FilterBox(), QStringLiteral("brake"));
        QCOMPARE(shown(), QList<int>{int(kParam)});
        // The editor must still open on a row the filter kept, even with the rows above it hidden.
        ClickValueCell(*view, kParam);
        QVERIFY(view->Editor()->isVisible());
        QTest::keyClicks(view->Editor(), QStringLiteral("9"));
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QCOMPARE(SimRam(3, kParam), 9);
        QCOMPARE(Cell(*view, kParam, CViewParamList::ColValue), QStringLiteral("9"));
    }

    void compareWithAFileWritesOnlyTheTickedRowsAndCatchesAValueThatDidNotTake()
    {
        Start({3});
        Connect();
        auto view = OpenView(3);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("good.fpt"));
        CBoardInterface* drive = view->Drive();
        QVERIFY(SaveDriveFile(file.toStdString(), drive->GetModelName(),
                              [drive](CProfile& p) { drive->WriteParametersTo(p); }));
        // The file holds the values from before these changes. 22 is also made stuck, so writing
        // the file's value back to it will not take.
        const std::int32_t good13 = SimRam(3, 13), good22 = SimRam(3, 22);
        SetSimRam(3, 13, -13);
        SetSimRam(3, 22, 22);
        SetSimRam(3, kParam, 1037);
        QVERIFY(line->WithDrive(3, [](sim::CSimDrive& d) { d.SetParameterStuck(22, true); }));

        CDlgParamCompare dialog(*Port(), 3, view.get());
        QVERIFY(dialog.CompareWithFile(file));
        QTableWidget* grid = dialog.Grid();
        // Only the three changed parameters differ; each row reads No:drive:file.
        QCOMPARE(grid->rowCount(), 3);
        QStringList rows;
        for (int r = 0; r < 3; ++r)
            rows << grid->item(r, CDlgParamCompare::ColNo)->text() + ":" + grid->item(r, CDlgParamCompare::ColThis)->text() +
                        ":" + grid->item(r, CDlgParamCompare::ColOther)->text();
        QCOMPARE(rows, (QStringList{QStringLiteral("13:-13:%1").arg(good13), QStringLiteral("22:22:%1").arg(good22),
                                    QStringLiteral("37:1037:200")}));
        // The kParam row is unticked, so it must not be written.
        grid->item(2, CDlgParamCompare::ColTick)->setCheckState(Qt::Unchecked);

        QStringList details;
        test::CBoxAnswerer boxes;
        // Each box's informative text is kept as the detail of what failed.
        boxes.m_onBox = [&details](QMessageBox& box) {
            details << box.informativeText();
            box.done(QMessageBox::Ok);
        };
        QTest::mouseClick(dialog.WriteButton(), Qt::LeftButton);
        // 13 takes; 22 stays stuck at 22 and is reported with the value written and the value the
        // drive holds.
        QCOMPARE(boxes.m_texts, QStringList{"Some values did not take on the drive."});
        QCOMPARE(details, QStringList{QStringLiteral("parameter 22: wrote %1, the drive holds 22").arg(good22)});
        QCOMPARE(SimRam(3, 13), good13);
        QCOMPARE(SimRam(3, 22), 22);
        QCOMPARE(SimRam(3, kParam), 1037); // an unticked row is not written
        // The list is compared again after the write.
        QCOMPARE(dialog.Rows().size(), std::size_t(2));

        // In the CSV, the header names the drive column after the slave and the file column after
        // the file name. Lines end in CRLF, so splitting on the newline leaves a carriage return
        // at the end of each line.
        const QString csv = dir.filePath(QStringLiteral("diff.csv"));
        QVERIFY(dialog.ExportCsv(csv));
        QFile in(csv);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = in.readAll().split('\n');
        QCOMPARE(lines.value(0), QByteArray("No.,Name,Unit,Slave 3,good.fpt,Default\r"));
        // The first data row is parameter 22, since 13 no longer differs after the write. Its
        // columns are name, unit, drive value, file value and default.
        QCOMPARE(lines.value(1), QByteArray("22,Org Offset,pulse,22,") + QByteArray::number(good22) + ",0\r");
    }

    // The line beside its backup: the button asks for the folder and lists
    // each difference per drive; "Write selected" writes only the ticked
    // rows' backup values and the list is checked again.
    void compareWithBackupListsTheDifferencesAndWritesTheTickedOnes()
    {
        Start({1, 2});
        Connect();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("line"));
        std::string problem;
        // The backup is made directly, with no progress window; problem receives the reason if it
        // fails.
        QVERIFY2(BackupLine(*Port(), folder.toStdString(), nullptr, problem), problem.c_str());
        const std::int32_t backup13 = SimRam(1, 13);
        SetSimRam(1, 13, -13);
        SetSimRam(2, kParam, 1037);
        // Item 4 of slave 2's position table, empty in the backup, gets an entry with command 3 at
        // position 777.
        QVERIFY(line->WithDrive(2, [](sim::CSimDrive& d) {
            sim::SimPosItem item;
            item.command = 3;
            item.highSpeed = 5000;
            item.position = 777;
            d.PosTable().Write(4, item.ToRecord());
        }));
        auto view = OpenView(1);
        QVERIFY(view);

        // Through the button: the folder is asked, the dialog lists what differs.
        QStringList listed;
        XFileAnswer answer{folder};
        AnswerNextFileDialog(answer);
        // The check dialog is modal and blocks the button click, so a timer reads its rows while
        // it is shown and then rejects it.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<CDlgLineCheck*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible())
                return;
            for (int r = 0; r < shown->Grid()->rowCount(); ++r)
                listed << shown->Grid()->item(r, CDlgLineCheck::ColSlave)->text() + ":" +
                              shown->Grid()->item(r, CDlgLineCheck::ColWhat)->text();
            shown->reject();
        });
        poll.start();
        view->findChild<QPushButton*>(QStringLiteral("btnCompareBackup"))->click();
        poll.stop();
        QVERIFY(answer.answered);
        // One row per difference: slave 1's parameter 13, slave 2's parameter 37 and slave 2's
        // table item 4.
        QCOMPARE(listed, (QStringList{"1:Parameter 13", "2:Parameter 37", "2:Table item 4"}));

        CDlgLineCheck dialog(kCom, folder, view.get());
        QVERIFY(dialog.Check());
        QCOMPARE(dialog.Grid()->rowCount(), 3);
        const auto row = [&](int r, int column) { return dialog.Grid()->item(r, column)->text(); };
        // Row 0 shows the drive's -13 beside the backup's value. Row 2 shows the backup item as
        // empty and the drive item starting with its command and position.
        QCOMPARE(row(0, CDlgLineCheck::ColDrive), QStringLiteral("-13"));
        QCOMPARE(row(0, CDlgLineCheck::ColBackup), QString::number(backup13));
        QCOMPARE(row(2, CDlgLineCheck::ColBackup), QStringLiteral("empty"));
        QVERIFY2(row(2, CDlgLineCheck::ColDrive).startsWith(QStringLiteral("3,777,")),
                 qPrintable(row(2, CDlgLineCheck::ColDrive)));
        // Slave 2's parameter row is unticked, so its drive value must be kept.
        dialog.Grid()->item(1, CDlgLineCheck::ColTick)->setCheckState(Qt::Unchecked);

        test::CBoxAnswerer boxes;
        boxes.m_onBox = [](QMessageBox& box) { box.done(QMessageBox::Ok); };
        // Two values are written: 13 on slave 1 goes back to the backup value, and the empty item
        // goes over slave 2's table item 4.
        QTest::mouseClick(dialog.WriteButton(), Qt::LeftButton);
        QCOMPARE(boxes.m_texts, QStringList{"2 value(s) written and read back."});
        QCOMPARE(SimRam(1, 13), backup13);
        QCOMPARE(SimRam(2, kParam), 1037); // the unticked row
        bool erased = false;
        QVERIFY(line->WithDrive(2, [&](sim::CSimDrive& d) {
            const auto& raw = d.PosTable().Read(4);
            // An empty item is written back as all 0xFF bytes.
            erased = std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0xFF; });
        }));
        QVERIFY(erased);
        // After the check runs again, only the unticked difference is listed.
        QCOMPARE(dialog.Differences().size(), std::size_t(1));
        QCOMPARE(row(0, CDlgLineCheck::ColWhat), QStringLiteral("Parameter 37"));
    }

    // The pictures of the README (TAVO_PICTURES=folder): the window with
    // unsaved rows, values off their default and the status bar's count, in
    // English and Korean.
    void picturesOfTheMarks()
    {
        const QString folder = qEnvironmentVariable("TAVO_PICTURES");
        // Without the variable the test is skipped, so normal runs write no files.
        if (folder.isEmpty())
            QSKIP("TAVO_PICTURES names no folder");
        Start({1, 2});
        SetSimRam(1, 13, -20000);
        SetSimRam(1, 22, 150);
        Connect();
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ko")}) {
            QTranslator korean;
            if (language == QStringLiteral("ko")) {
                QVERIFY(korean.load(QStringLiteral(":/i18n/tavomotion_ko.qm")));
                QCoreApplication::installTranslator(&korean);
            }
            {
                QMainWindow window;
                // The view is owned by the window through setCentralWidget, and the status widget
                // through its parent; both go when the window leaves its block.
                auto* view = new CViewParamList;
                window.setCentralWidget(view);
                auto* status = new CUnsavedStatus(master, &window);
                window.statusBar()->addPermanentWidget(status);
                window.resize(980, 640);
                window.show();
                view->OpenDrive(MakePortSlave(kCom, 1));
                QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && !view->IsLoading(), 20000);
                // The Korean pass writes values one higher. The English pass saved its values to
                // ROM at its end, so equal values would leave nothing marked.
                const int round = language == QStringLiteral("ko") ? 1 : 0;
                QVERIFY(view->Drive()->SetParameter(kParam, 350 + round));
                QVERIFY(view->Drive()->SetParameter(1, 20000 + round));
                // Without a main window no notification shows the writes.
                view->Reload();
                QTRY_VERIFY_WITH_TIMEOUT(RowMarkedUnsaved(*view, kParam) && !status->isHidden(), 5000);
                // Row 13 holds -20000, off its default, so it shows bold in the picture.
                QVERIFY(view->Grid()->item(13, CViewParamList::ColValue)->font().bold());
                // The Korean pass adds -ko to each file name.
                QVERIFY(window.grab().save(folder + QStringLiteral("/tavomotion-param-list-marks%1.png")
                                                        .arg(language == QStringLiteral("ko") ? "-ko" : "")));
                QTest::keyClicks(view->FilterBox(), QStringLiteral("speed"));
                QVERIFY(window.grab().save(folder + QStringLiteral("/tavomotion-param-list-filter%1.png")
                                                        .arg(language == QStringLiteral("ko") ? "-ko" : "")));
                // Saved to ROM so the next pass starts with no marks.
                QVERIFY(view->Drive()->SaveAllParameters());
            }
            // Removed after the window is gone; on the English pass nothing was installed, and
            // removal does nothing.
            QCoreApplication::removeTranslator(&korean);
        }
    }
};

// QTEST_MAIN creates the QApplication that the widgets, dialogs and message boxes need, then runs
// the private slots as tests.
QTEST_MAIN(ParamListTest)
#include "param_list_test.moc"
