// Case folding without Qt's tables gives what QString::toCaseFolded gives, for every character
// of the basic plane and for texts that mix those it folds alone with those it leaves to Qt.
#include "case_folding.h"

#include <QTest>

using namespace vantrel;

class TestCaseFolding : public QObject
{
    Q_OBJECT

private slots:
    void everyCharacterFoldsAsQtFoldsIt()
    {
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const QString text{QChar(char16_t(c))};
            if (caseFolded(text) != text.toCaseFolded())
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0'))));
        }
    }

    void textsFoldAsQtFoldsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << "User4711@Example.CN";
        QTest::newRow("Chinese with full-width punctuation and letters") << u"开户行：北京分行，ＡＢＣ卡"_qs;
        QTest::newRow("a letter that folds to two, after capitals") << u"ABC straße"_qs;
        QTest::newRow("a letter outside the basic plane") << u"Key 𐐀 end"_qs;
        QTest::newRow("a lone surrogate") << QStringLiteral("A") + QChar(0xD801) + QStringLiteral("B");
        QTest::newRow("empty") << QString();
    }
    void textsFoldAsQtFoldsThem()
    {
        QFETCH(QString, text);
        QCOMPARE(caseFolded(text), text.toCaseFolded());
    }
};

QTEST_APPLESS_MAIN(TestCaseFolding)
#include "tst_case_folding.moc"
