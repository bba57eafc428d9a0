// The catalogue of texts: the store's reasons read as glibc words them until the Chinese catalogue
// is installed, and in Chinese after; the file error texts keep their English words.
#include "store_error.h"
#include "texts.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

using namespace vantrel;

namespace {

bool hasLatinLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

} // namespace

class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    // First: nothing is installed yet.
    void withoutTheCatalogue_reasonsAreGlibcsEnglish()
    {
        for (int error = 1; error < 134; ++error) {
            if (const char *description = strerrordesc_np(error))
                QCOMPARE(systemReason(error), QString::fromUtf8(description));
        }
        QCOMPARE(Texts::tr("It is not a folder."), u"It is not a folder."_qs);
    }

    void anotherLanguage_keepsTheEnglish()
    {
        installTexts(*qApp, QLocale(QLocale::German));
        QCOMPARE(systemReason(ENOENT), u"No such file or directory"_qs);
    }

    // From here on the catalogue, built into the program, is installed.
    void chinese_installsTheCatalogue()
    {
        installTexts(*qApp, QLocale(QLocale::Chinese));
        QCOMPARE(Texts::tr("It is not a folder."), u"不是目录"_qs);
    }

    void chinese_translatesTheReasonsOfFailedFileOperations_data()
    {
        QTest::addColumn<int>("error");
        for (const int error :
             {ENOENT, EACCES, EPERM, EEXIST, ENOTDIR, EISDIR, ENOTEMPTY, ELOOP,  ENAMETOOLONG, ENOSPC,
              EDQUOT, EROFS,  EFBIG, EIO,    EMFILE,  ENFILE, EXDEV,     EBUSY,  ETXTBSY,      ESTALE,
              ENODEV, ENXIO,  EBADF, EPIPE,  EINTR,   EINVAL, EOVERFLOW, ENOMEM, EAGAIN})
            QTest::newRow(strerrorname_np(error)) << error;
    }

    void chinese_translatesTheReasonsOfFailedFileOperations()
    {
        QFETCH(int, error);
        const QString reason = systemReason(error);
        QVERIFY2(!reason.isEmpty() && !hasLatinLetter(reason), qPrintable(reason));
    }

    void chinese_translatesTheReasonsQtPassesOn()
    {
        // Qt words this one as the system does; a few others it translates itself.
        const QTemporaryDir folder;
        QFile plain(folder.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QFile below(folder.filePath("plain/file"));
        QVERIFY(!below.open(QIODevice::ReadOnly));
        QCOMPARE(systemReason(below.errorString()), u"不是目录"_qs);
        QCOMPARE(systemReason(u"Unknown error"_qs), u"未知错误"_qs);
        // A reason the catalogue does not know is shown as given.
        QCOMPARE(systemReason(u"The disk is on fire"_qs), u"The disk is on fire"_qs);
    }

    void chinese_keepsTheEnglishWordsOfTheFileErrors()
    {
        QCOMPARE(StoreError::cannotOpen(u"/x/y.txt"_qs, systemReason(ENOENT)).message(),
                 u"Cannot open file \"/x/y.txt\". 文件或目录不存在"_qs);
        QCOMPARE(StoreError::unableToWrite(u"/x/y.ini"_qs, systemReason(EROFS)).message(),
                 u"Unable to write to /x/y.ini. 文件系统是只读的"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
