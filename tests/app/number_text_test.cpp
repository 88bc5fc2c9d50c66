// The number rule of the value edits: which texts are numbers, and their value.
#include "app/widgets/NumberText.h"

#include <QTest>

using namespace tavo;

// Data-driven: each row of textsAndTheirValues_data feeds one run of textsAndTheirValues. That run
// parses the text with a 40-character limit and checks whether the text is accepted and, when it
// is, its value.
class NumberTextTest : public QObject {
    Q_OBJECT

private slots:
    void textsAndTheirValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << "1500" << true << qint64(1500);
        QTest::newRow("negative") << "-42" << true << qint64(-42);
        QTest::newRow("plus sign") << "+7" << true << qint64(7);
        // The fraction is dropped, not rounded: 12.7 gives 12, and .5 below gives 0.
        QTest::newRow("fraction cut") << "12.7" << true << qint64(12);
        QTest::newRow("point only after digits") << "3." << true << qint64(3);
        QTest::newRow("leading point") << ".5" << true << qint64(0);
        // An exponent is accepted as part of the number's form but does not scale the value: 1e3
        // gives 1 and 2E-2 gives 2.
        QTest::newRow("exponent") << "1e3" << true << qint64(1);
        QTest::newRow("negative exponent") << "2E-2" << true << qint64(2);
        // Blanks before the number are skipped, yet a blank after it makes the whole text refused,
        // as the trailing blank row shows.
        QTest::newRow("leading blank") << " 12" << true << qint64(12);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("lone minus") << "-" << false << qint64(0);
        QTest::newRow("trailing letter") << "12a" << false << qint64(0);
        QTest::newRow("trailing blank") << "12 " << false << qint64(0);
        QTest::newRow("unfinished exponent") << "1e" << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
        QTest::newRow("hexadecimal") << "0x1A" << false << qint64(0);
        QTest::newRow("infinity") << "inf" << false << qint64(0);
        QTest::newRow("decimal comma") << "1,5" << false << qint64(0);
    }

    void textsAndTheirValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, value);
        const std::optional<std::int64_t> parsed = ParseValueText(text, 40);
        QCOMPARE(parsed.has_value(), isNumber);
        // Refused rows carry 0 in the value column, which is never compared.
        if (isNumber)
            QCOMPARE(*parsed, value);
    }

    void aHugeNumberStaysBeyondEveryRangeInsteadOfWrapping()
    {
        // The text lies beyond even the 64-bit range; the result only has to stay above the 32-bit
        // maximum, so any 32-bit field check still refuses it.
        const std::optional<std::int64_t> huge = ParseValueText(QStringLiteral("99999999999999999999999"), 40);
        QVERIFY(huge && *huge > std::numeric_limits<std::int32_t>::max());
        const std::optional<std::int64_t> low = ParseValueText(QStringLiteral("-99999999999999999999999"), 40);
        QVERIFY(low && *low < std::numeric_limits<std::int32_t>::min());
    }

    void onlyTheFirstCharactersAreRead()
    {
        // The edit's limit: what lies beyond it does not spoil the number.
        QCOMPARE(ParseValueText(QStringLiteral("123x"), 3), std::optional<std::int64_t>(123));
        // Eleven digits fill the limit of 11 exactly and give a value above the 32-bit maximum, so
        // the result must keep all 64 bits.
        QCOMPARE(ParseValueText(QStringLiteral("12345678901x"), 11), std::optional<std::int64_t>(12345678901));
    }
};

QTEST_MAIN(NumberTextTest)
#include "number_text_test.moc"
