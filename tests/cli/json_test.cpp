// tavoctl --json against simulated lines: each document is read by Python's
// json module and turned back into the text mode's lines, which must be the
// text mode's own.
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace tavo;
using namespace tavo::sim;
using namespace tavo::test;

namespace {

// COM number of the fixture's simulated line. OnLine puts it after -p, and the tests build their
// other lines on kCom + 1 and kCom + 2 so that each line has its own port.
constexpr unsigned kCom = 24;

// Read strictly: the bytes must be UTF-8, each line one document, no NaN.
// `docs` holds every line's document, `d` the first; `out` writes UTF-8.
constexpr const char* kPrelude = R"(
import json, sys
def out(text): sys.stdout.buffer.write(text.encode('utf-8'))
def no_constant(name): raise ValueError('not JSON: ' + name)
def ints(*values):
    for v in values:
        assert type(v) is int, repr(v)
raw = open(sys.argv[1], 'rb').read().decode('utf-8')
assert raw.endswith('\n') and '\n\n' not in raw and not raw.startswith('\n'), repr(raw)
docs = [json.loads(line, parse_constant=no_constant) for line in raw.split('\n')[:-1]]
d = docs[0]
)";

// Python's reading of `doc` through `body`; a failed assertion or a parse
// error is a non-zero exit code with the trace on stderr.
ProcessResult ReadWithPython(const CTempDir& dir, const std::string& doc, const std::string& body,
                             const std::vector<std::string>& extra = {})
{
    // The document goes to a file and is written in binary mode, so every byte tavoctl wrote
    // reaches the prelude unchanged, including any byte that is not UTF-8. Each call overwrites
    // the same doc.json.
    const std::string file = dir.Path() + "doc.json";
    std::ofstream(file, std::ios::binary) << doc;
    // python3 -c runs the prelude followed by `body` as one script. The file path becomes
    // sys.argv[1], and `extra` follows as sys.argv[2] onward; the backup test uses that to compare
    // the reported directory.
    std::vector<std::string> args = {"python3", "-c", std::string(kPrelude) + body, file};
    args.insert(args.end(), extra.begin(), extra.end());
    // env looks python3 up on PATH, so no interpreter path is fixed here.
    return RunProgramAt("/usr/bin/env", args);
}

// The text mode's lines of each command, written from the parsed document.
constexpr const char* kScanText = R"(
for x in d['drives']:
    ints(x['slave'], x['model_code'], x['firmware_major'], x['firmware_minor'])
    out('%d\t%d\t%s\t%s\n' % (x['slave'], x['model_code'], x['model_name'], x['info']))
)";

// status(s) is a function so that the watch test can apply it to every document it reads. It
// prints the axis word in hex with its flags after tabs, then the four signed counters one per
// line, then the input and output words in hex.
constexpr const char* kStatusText = R"(
def status(s):
    ints(s['slave'], s['axis'], s['command_pos'], s['actual_pos'], s['actual_vel'], s['pos_error'], s['input'], s['output'])
    text = 'axis\t0x%08X' % s['axis'] + ''.join('\t' + f for f in s['flags']) + '\n'
    for k in ('command_pos', 'actual_pos', 'actual_vel', 'pos_error'):
        text += '%s\t%d\n' % (k, s[k])
    return text + 'input\t0x%08X\noutput\t0x%08X\n' % (s['input'], s['output'])
)";

// Each test gets a line on COM kCom with slaves 1 to 3, where only slave 1 starts servo-on. It
// also gets a private ports directory and a temporary directory that holds doc.json and the fault
// journal.
class TavoctlJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes first, before the line starts, so the simulated port and every child tavoctl
        // process use this test's own ports directory.
        UsePrivatePortsDir();
        // watch journals alarms: into this test's journal, not the user's.
        ::setenv("TAVO_FAULT_JOURNAL", (dir.Path() + "journal.sqlite").c_str(), 1);
        // Only slave 1 has servoOnAtStart set; slaves 2 and 3 start with the default
        // SimDriveOptions.
        SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        line.AddDrive(1, 30, servoOn);
        line.AddDrive(2, 20);
        line.AddDrive(3, 1);
        std::string error;
        // A fatal assertion in SetUp keeps gtest from running the test body, so no test runs
        // against a line that failed to start.
        ASSERT_TRUE(line.Start(&error)) << error;
    }

    // Prepends the fixture's port, so {"status"} becomes {"-p", "24", "status"}. Commands that
    // need no line, such as frame, ports, journal and --version, are passed to Both without it.
    static std::vector<std::string> OnLine(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-p", std::to_string(kCom)});
        return args;
    }

    // The command in text and with --json; both must end with `exitCode`.
    // Python's text from the document, and the text mode's output.
    std::pair<std::string, std::string> Both(const std::vector<std::string>& args, const std::string& toText,
                                             int exitCode = 0)
    {
        auto text = RunProgram("tavoctl", args);
        EXPECT_EQ(text.exitCode, exitCode) << text.err;
        std::vector<std::string> withJson = args;
        // --json is appended last, so the two runs differ only by that flag.
        withJson.push_back("--json");
        auto json = RunProgram("tavoctl", withJson);
        EXPECT_EQ(json.exitCode, exitCode) << json.err;
        // Only stdout changes format with --json. stderr must match the text run byte for byte, so
        // warnings and errors read the same in both modes.
        EXPECT_EQ(json.err, text.err) << "messages stay text on stderr";
        // A non-zero Python exit means either the document did not parse strictly or an assertion
        // in toText failed. The raw document is printed with the trace to show which.
        auto py = ReadWithPython(dir, json.out, toText);
        EXPECT_EQ(py.exitCode, 0) << py.err << "\n" << json.out;
        // Returns {Python's text, text mode's stdout} for the caller to compare. This works even
        // when exitCode is non-zero, as with line check finding differences.
        return {py.out, text.out};
    }

    // Built with kCom, so the -p that OnLine adds reaches this line.
    CSimLine line{SimLineConfig{kCom}};
    // Holds doc.json and journal.sqlite, and backs the paths of files that the tests save or read.
    CTempDir dir;
};

} // namespace

TEST_F(TavoctlJson, ScanStatusAndParametersCarryTheTextModesValues)
{
    // Negative positions and the parameter value -5000 make the documents carry signed integers,
    // which the text must print with their sign. SetParameter is expected to return 0.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        d.SetCommandPos(-70000);
        d.SetActualPos(-69990);
        EXPECT_EQ(d.SetParameter(12, -5000), 0);
    }));
    // Each case pairs a command line with the Python body that rebuilds that command's text from
    // its document.
    struct Case {
        std::vector<std::string> args;
        std::string toText;
    } cases[] = {
        {{"scan"}, kScanText},
        {{"status"}, std::string(kStatusText) + "out(status(d))\n"},
        {{"-s", "2", "status"}, std::string(kStatusText) + "out(status(d))\n"},
        {{"param", "get"},
         "assert d['slave'] == 1\n"
         "for p in d['params']:\n"
         "    ints(p['param'], p['value'])\n"
         "    assert p['name'] is None or isinstance(p['name'], str)\n"
         "    out('%d\\t%d\\n' % (p['param'], p['value']))\n"},
        {{"-s", "3", "param", "get", "12", "0x5", "1"},
         "assert d['slave'] == 3 and all(p['name'] for p in d['params'])\n"
         "out(''.join('%d\\t%d\\n' % (p['param'], p['value']) for p in d['params']))\n"},
    };
    // Both status cases trace as "status"; the slave-3 parameter read traces as "1", its last
    // argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto [fromJson, text] = Both(OnLine(c.args), c.toText);
        // The text must not be empty, so an empty document and an empty text cannot pass as equal.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(fromJson, text);
    }
    // A single parameter read: the document's first value must print exactly as -5000. No newline
    // is written, so the whole output is compared.
    auto [fromJson, text] = Both(OnLine({"param", "get", "12"}), "out('%d' % d['params'][0]['value'])");
    EXPECT_EQ(fromJson, "-5000");
}

TEST_F(TavoctlJson, WatchWritesOneDocumentPerStatusRead)
{
    // The alarm puts "Error All" among slave 1's status flags. Watch, on reading it, writes a
    // journal entry, which the journal check below finds.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        d.SetCommandPos(4321);
        d.SetActualPos(4300);
        d.RaiseAlarm();
    }));
    // The single text-mode status is the reference that every watch document must reproduce
    // through status().
    auto status = RunProgram("tavoctl", OnLine({"status"}));
    ASSERT_EQ(status.exitCode, 0) << status.err;
    // --json comes before the command here. Each status read is one JSON line, so the prelude's
    // docs holds all of them and d holds the first.
    auto watch = RunProgram("tavoctl", OnLine({"--json", "watch", "1"}));
    ASSERT_EQ(watch.exitCode, 0) << watch.err;
    // Every line the same reading as the single status, in time order.
    auto py = ReadWithPython(dir, watch.out, std::string(kStatusText) + R"(
assert len(docs) >= 2, len(docs)
times = [s['time_ms'] for s in docs]
ints(*times)
assert times == sorted(times), times
texts = {status(s) for s in docs}
assert len(texts) == 1, texts
out(texts.pop())
)");
    // A non-zero exit means a document failed to parse, time_ms was not an int or not ascending,
    // or two documents rebuilt different text.
    ASSERT_EQ(py.exitCode, 0) << py.err << watch.out;
    EXPECT_EQ(py.out, status.out);
    // The alarm raised above must be among the flags Python rebuilt from the documents.
    EXPECT_NE(py.out.find("\tError All"), std::string::npos) << py.out;

    // The alarm watch saw went into the journal; the journal reads the same both ways.
    auto [fromJson, text] = Both({"journal"}, R"(
assert len(d['entries']) == 1, d
for e in d['entries']:
    ints(e['time_ms'], e['port'], e['slave'], e['axis'], e['command_pos'], e['actual_pos'], e['velocity'], e['pos_error'])
    out('%s\tCOM%d\t%d\t%s\t%s\t0x%08X\t%s\t%d\t%d\t%d\t%d\n' % (e['time'], e['port'], e['slave'], e['model'],
        e['event'], e['axis'], ', '.join(e['flags']), e['command_pos'], e['actual_pos'], e['velocity'], e['pos_error']))
    for c in e['commands']:
        ints(c['time_ms'], c['result'], c['count'])
        out('\t%s %s -> %s%s\n' % (c['time'], c['command'], c['result_text'], ' x%d' % c['count'] if c['count'] > 1 else ''))
)");
    // journal runs without -p. Each entry's rebuilt line, and each command under it with " xN"
    // when its count is above 1, must match the text mode.
    EXPECT_EQ(fromJson, text);
    // 4321 and 4300 are the command and actual positions set on slave 1, so the entry records them
    // at the alarm.
    EXPECT_NE(text.find("\t4321\t4300\t"), std::string::npos) << text;
}

TEST_F(TavoctlJson, IoMapAndPositionTableCarryTheTextModesValues)
{
    // Pin 9 is mapped with LogicMask(20) and level 1. Items 0, 5 and 17 of the position table get
    // command 3 and a high speed of 100000.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.SetIoMap(9, LogicMask(20), 1), 0);
        SimPosItem item;
        item.command = 3;
        item.highSpeed = 100000;
        for (std::uint16_t i : {0, 5, 17}) {
            // Position and wait time vary with the item number: item 17 gets -123456 - 17 =
            // -123473 and a wait time of 17.
            item.position = -123456 - i;
            item.waitTime = i;
            d.PosTable().Write(i, item.ToRecord());
        }
    }));
    // Python asserts that a pin has a null name exactly when its logic is 0. Such a null name
    // prints as '-', the text mode's empty column.
    constexpr const char* kIoText = R"(
ints(d['slave'])
for side, key in (('in', 'inputs'), ('out', 'outputs')):
    for p in d[key]:
        ints(p['pin'], p['logic'], p['level'])
        assert (p['name'] is None) == (p['logic'] == 0), p
        out('%s\t%d\t%d\t%s\t%d\n' % (side, p['pin'], p['logic'], p['name'] or '-', p['level']))
)";
    // Each item must have exactly these fields plus 'item', all of them integers. After the item
    // number and a tab, the values are joined by a tab and a space, as the text mode separates
    // them.
    constexpr const char* kPtText = R"(
fields = ['command', 'position', 'low_speed', 'high_speed', 'accel_time', 'decel_time', 'wait_time',
          'continuous', 'jump_target', 'jpt0', 'jpt1', 'jpt2', 'loop_count', 'loop_jump_target', 'pt_set',
          'loop_clear_item', 'check_inpos', 'trigger_pos', 'trigger_time', 'push_ratio', 'push_speed',
          'push_position', 'push_mode']
ints(d['count'])
for item in d['items']:
    assert sorted(item) == sorted(fields + ['item']), sorted(item)
    ints(*item.values())
    out('%d\t' % item['item'] + '\t '.join(str(item[f]) for f in fields) + '\n')
)";
    // io map and pt list both read slave 1, the default when -s is absent, given the values
    // checked below.
    auto [io, ioText] = Both(OnLine({"io", "map"}), kIoText);
    EXPECT_EQ(io, ioText);
    // Input pin 9 with logic 20, as mapped above.
    EXPECT_NE(ioText.find("in\t9\t20\t"), std::string::npos) << ioText;
    auto [pt, ptText] = Both(OnLine({"pt", "list"}), kPtText);
    EXPECT_EQ(pt, ptText);
    // Item 17 with command 3 and position -123473: the item number, a tab, the first field, then a
    // tab and a space.
    EXPECT_NE(ptText.find("17\t3\t -123473\t"), std::string::npos) << ptText;
}

// A file's name goes into the document as it is: quotes, backslash, control
// characters, Korean, and a byte that is no UTF-8.
TEST_F(TavoctlJson, ParamDiffNamesAnyFileNameValidly)
{
    // The name mixes characters that JSON must escape, a control byte, multi-byte UTF-8 and one
    // lone 0xFF byte.
    const std::string name =
        "a \"quoted\" \\ back\tslash\x01 \xED\x8C\x8C\xEB\x9D\xBC\xEB\xAF\xB8\xED\x84\xB0 \xFF.fpt";
    // This is what the document must give back: the same name except that the 0xFF byte becomes
    // U+FFFD, which is EF BF BD in UTF-8.
    const std::string shown = "a \"quoted\" \\ back\tslash\x01 \xED\x8C\x8C\xEB\x9D\xBC\xEB\xAF\xB8\xED\x84\xB0 "
                              "\xEF\xBF\xBD.fpt";
    const std::string file = dir.Path() + name;
    // The save happens before parameter 12 changes, so the file holds the old value and diff has a
    // difference to report.
    ASSERT_EQ(RunProgram("tavoctl", OnLine({"param", "save-file", file})).exitCode, 0);
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) { EXPECT_EQ(d.SetParameter(12, -5000), 0); }));
    constexpr const char* kDiffText = R"(
ints(d['slave'])
for r in d['differences']:
    ints(r['param'], r['this'], r['other'], r['default'])
    out('%d\t%d\t%d\t%d\t%s\n' % (r['param'], r['this'], r['other'], r['default'], r['name']))
)";
    // The same body reads a diff against the file and a diff against the defaults. Both must list
    // parameter 12 with -5000 as this side's value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"param", "diff", file}, std::vector<std::string>{"param", "diff", "--defaults"}}) {
        SCOPED_TRACE(args.back());
        auto [fromJson, text] = Both(OnLine(args), kDiffText);
        EXPECT_EQ(fromJson, text);
        EXPECT_NE(text.find("12\t-5000\t"), std::string::npos) << text;
    }
    // compared_with is read in its own run. Python writes it back as UTF-8, so the output shows
    // how the document spelled the file name.
    auto json = RunProgram("tavoctl", OnLine({"--json", "param", "diff", file}));
    ASSERT_EQ(json.exitCode, 0) << json.err;
    auto py = ReadWithPython(dir, json.out, "out(d['compared_with'])");
    ASSERT_EQ(py.exitCode, 0) << py.err << json.out;
    EXPECT_EQ(py.out, shown);
}

TEST_F(TavoctlJson, BackupRestoreAndLineCheckReportAsTheTextDoes)
{
    // backup writes under this path, and line check and restore read from it.
    const std::string backup = dir.Path() + "line";
    {
        auto text = RunProgram("tavoctl", OnLine({"backup", backup}));
        ASSERT_EQ(text.exitCode, 0) << text.err;
        auto json = RunProgram("tavoctl", OnLine({"backup", backup, "--json"}));
        ASSERT_EQ(json.exitCode, 0) << json.err;
        // The reported dir must equal the path given, which reaches Python as sys.argv[2] through
        // `extra`.
        auto py = ReadWithPython(dir, json.out, R"(
assert d['dir'] == sys.argv[2], d
for x in d['drives']:
    ints(x['slave'])
    out('%d\t%s\t%s\n' % (x['slave'], x['model'], x['firmware']))
)",
                                 {backup});
        ASSERT_EQ(py.exitCode, 0) << py.err << json.out;
        EXPECT_EQ(py.out, text.out);
        // One text line per drive, and the fixture line has three.
        EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 3) << text.out;
    }

    // matches must hold exactly when there are neither differences nor failures, and whole exactly
    // when nothing failed. Each difference's kind must be one of the five names.
    constexpr const char* kCheckText = R"(
assert d['matches'] == (not d['differences'] and not d['failures']), d
assert d['whole'] == (not d['failures'])
kinds = {'drive', 'model', 'parameter', 'pin', 'table_item'}
for x in d['differences']:
    ints(x['slave'])
    assert x['kind'] in kinds, x
    out('%d\t%s\t%s\t%s\t%s\n' % (x['slave'], x['what'], x['on_drive'], x['in_backup'], x['name']))
)";
    // A check right after the backup finds nothing: both outputs are empty and both modes exit
    // with 0.
    auto [same, sameText] = Both(OnLine({"line", "check", backup}), kCheckText, 0);
    EXPECT_EQ(same, "");
    EXPECT_EQ(sameText, "");
    // A change made after the backup, parameter 1 on slave 2, makes the check report it and exit
    // with 1.
    ASSERT_TRUE(line.WithDrive(2, [](CSimDrive& d) { EXPECT_EQ(d.SetParameter(1, 12345), 0); }));
    auto [differs, differsText] = Both(OnLine({"line", "check", backup}), kCheckText, 1);
    EXPECT_EQ(differs, differsText);
    EXPECT_NE(differsText.find("2\tparameter 1"), std::string::npos) << differsText;

    // Maps the document's verdict keys to the text mode's wording. A drive that is not ready must
    // carry a problem and no written entry. A ready one must show all three parts written and no
    // failures, and ok must match every drive being ready and progress being empty.
    constexpr const char* kRestoreText = R"(
verdicts = {'ready': 'ready', 'no_drive': 'no drive', 'model_mismatch': 'refused, model mismatch',
            'damaged_file': 'refused, damaged file'}
for x in d['drives']:
    ints(x['slave'])
    out('%d\t%s\t%s\n' % (x['slave'], x['model'], verdicts[x['verdict']]))
    assert ('problem' in x) == (x['verdict'] != 'ready'), x
    if x['verdict'] == 'ready':
        assert x['written'] and not x['failures'], x
        assert {x['parameters'], x['io_map'], x['pos_table']} == {'written'}, x
    else:
        assert 'written' not in x, x
assert d['ok'] == all(x['verdict'] == 'ready' for x in d['drives']), d
assert d['ok'] == (not d['progress']), d
)";
    auto [restored, restoredText] = Both(OnLine({"restore", backup}), kRestoreText, 0);
    EXPECT_EQ(restored, restoredText);
    // Parameter 1 on slave 2 must no longer hold the 12345 written after the backup.
    std::int32_t p1 = 0;
    ASSERT_TRUE(line.WithDrive(2, [&](CSimDrive& d) { p1 = d.Params().Get(1); }));
    EXPECT_NE(p1, 12345) << "the restore wrote the backup's value";

    // Onto a line that lacks slave 3: that drive is named, the others are
    // restored, and the exit code is the text mode's 5.
    CSimLine shorter{SimLineConfig{kCom + 1}};
    SimDriveOptions servoOn;
    servoOn.servoOnAtStart = true;
    shorter.AddDrive(1, 30, servoOn);
    shorter.AddDrive(2, 20);
    // This Start passes no error string, so a failure here reports no reason.
    ASSERT_TRUE(shorter.Start());
    // Both modes must exit with 5. The appended assertion fixes the per-drive verdicts, in order,
    // as ready, ready, no_drive.
    auto [partial, partialText] =
        Both({"-p", std::to_string(kCom + 1), "restore", backup}, std::string(kRestoreText) + R"(
assert [x['verdict'] for x in d['drives']] == ['ready', 'ready', 'no_drive'], d
)",
             5);
    EXPECT_EQ(partial, partialText);
}

TEST_F(TavoctlJson, RecordReportsTheCaptureItWrote)
{
    // The quotes in the path must be escaped in the document and come back as the same path.
    const std::string csv = dir.Path() + "capture \"1\".csv";
    auto r = RunProgram("tavoctl", OnLine({"--json", "record", "--seconds", "0.3", "--csv", csv}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string written = ReadWholeFile(csv);
    std::size_t rows = 0;
    // Counts the lines that do not start with '#'. The last line counts even without a trailing
    // newline, because end at npos moves start to the end.
    for (std::size_t start = 0; start < written.size();) {
        const std::size_t end = written.find('\n', start);
        if (written[start] != '#')
            ++rows;
        start = end == std::string::npos ? written.size() : end + 1;
    }
    // rate must equal (samples - 1) / seconds within a relative 1e-6; for example, 31 samples in
    // 0.3 s give a rate of 100.
    auto py = ReadWithPython(dir, r.out, R"(
ints(d['samples'])
assert isinstance(d['seconds'], float) and isinstance(d['rate'], float), d
assert d['seconds'] > 0 and abs(d['rate'] - (d['samples'] - 1) / d['seconds']) < 1e-6 * d['rate'], d
out('%d %s' % (d['samples'], d['csv']))
)");
    // rows includes the column-name line, so the document's sample count must be rows - 1.
    ASSERT_EQ(py.exitCode, 0) << py.err << r.out;
    // Every sample a row of the file, under one line of column names.
    EXPECT_EQ(py.out, std::to_string(rows - 1) + " " + csv) << written.substr(0, 400);
}

TEST_F(TavoctlJson, CommandsWithoutALineCarryTheirValues)
{
    // frame needs no line. Its document gives the frame as a list of byte values, which Python
    // prints as upper-case hex pairs separated by spaces.
    auto [frame, frameText] = Both({"frame", "1", "0x40"}, "out(' '.join('%02X' % b for b in d['frame']) + '\\n')");
    EXPECT_EQ(frame, frameText);
    EXPECT_EQ(frameText, "AA CC 01 40 01 D0 AA EE\n");
    // A null converter adds no third column, as in the text mode; otherwise the converter follows
    // after a tab.
    auto [ports, portsText] = Both({"ports"}, R"(
for p in d['ports']:
    ints(p['com'])
    out('COM%d\t%s%s\n' % (p['com'], p['device'], '' if p['converter'] is None else '\t' + p['converter']))
)");
    EXPECT_EQ(ports, portsText);
    // The fixture's own simulated port must appear in the listing.
    EXPECT_NE(portsText.find("COM" + std::to_string(kCom) + "\t"), std::string::npos) << portsText;
    auto [version, versionText] = Both({"--version"}, "out('%s %s\\n' % (d['program'], d['version']))");
    EXPECT_EQ(version, versionText);
}

// A failure is the same with --json: its exit code, its message on stderr, and
// nothing on stdout that a script could take for data.
TEST_F(TavoctlJson, AFailedCommandKeepsItsExitCodeAndPrintsNoData)
{
    // A line with no drives added, on its own port, so a status there has no drive to answer.
    CSimLine empty{SimLineConfig{kCom + 2}};
    ASSERT_TRUE(empty.Start());
    // Each case gives a command line and the exit code both modes must end with. The -p 199 case
    // names a port for which no line was made.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"status"}, 2},
        {OnLine({"param", "get", "300"}), 2},
        {OnLine({"bogus"}), 2},
        {{"-p", "199", "scan"}, 3},
        {{"-p", std::to_string(kCom + 2), "status"}, 4},
        {OnLine({"-s", "9", "status"}), 4},
        {OnLine({"-s", "3", "move", "abs", "100", "1000"}), 5},
        {OnLine({"param", "diff", dir.Path() + "none.fpt"}), 5},
        {OnLine({"restore", dir.Path() + "none"}), 5},
        {OnLine({"line", "check", dir.Path() + "none"}), 5},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        auto text = RunProgram("tavoctl", c.args);
        std::vector<std::string> args = c.args;
        // --json goes first, before every other argument including -p.
        args.insert(args.begin(), "--json");
        auto json = RunProgram("tavoctl", args);
        EXPECT_EQ(text.exitCode, c.exitCode) << text.err;
        EXPECT_EQ(json.exitCode, c.exitCode) << json.err;
        // The JSON run must print nothing on stdout, so a script gets no partial document. stderr
        // must not be empty and must match the text run.
        EXPECT_EQ(json.out, "");
        EXPECT_FALSE(json.err.empty());
        EXPECT_EQ(json.err, text.err);
    }
}
