// Numbers and times of the information window in the user's locale: the decimal
// separator of file sizes, EXIF reals and GPS positions, and the date-time form of
// the file times, for a comma locale and a point locale.
#include <QLocale>
#include <QTest>
#include <cstdlib>
#include <ctime>

#include "engine/imageio/imageinfo.h"
#include "gui/i18n/localeformat.h"
#include "guitest.h"

class TestLocaleFormat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // File times are local times; a fixed zone makes the expected texts exact.
        qputenv("TZ", "UTC");
        tzset();
    }

    void NumbersAndTimesFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("size1536");
        QTest::addColumn<QString>("size3MB");
        QTest::addColumn<QString>("sizeOdd");
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("time");
        QTest::newRow("de_DE") << "de_DE" << "1,5 KB" << "3 MB" << "1,01 MB" << "2,8"
                               << "48,00\u00B0 51,00' 28,80'' N" << "13.12.2026 11:49:22";
        QTest::newRow("en_US") << "en_US" << "1.5 KB" << "3 MB" << "1.01 MB" << "2.8"
                               << "48.00\u00B0 51.00' 28.80'' N" << "12/13/2026 11:49:22\u202FAM";
        // No preference stated: the form the command line prints.
        QTest::newRow("C") << "C" << "1.5 KB" << "3 MB" << "1.01 MB" << "2.8"
                           << "48.00\u00B0 51.00' 28.80'' N" << "2026-12-13 11:49:22";
    }

    void NumbersAndTimesFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, size1536);
        QFETCH(QString, size3MB);
        QFETCH(QString, sizeOdd);
        QFETCH(QString, real);
        QFETCH(QString, gps);
        QFETCH(QString, time);
        const TIEDisplayFormat f = LocaleDisplayFormat(QLocale(locale));
        auto q = [](const std::string& s) { return QString::fromStdString(s); };
        QCOMPARE(q(IEFileSizeText(1536, f)), size1536);
        QCOMPARE(q(IEFileSizeText(3u << 20, f)), size3MB);
        QCOMPARE(q(IEFileSizeText((1u << 20) + 12000, f)), sizeOdd);
        QCOMPARE(q(IERealText(2.8, f)), real);
        QCOMPARE(q(IEGPSText(48, 51, 28.8, "N", f)), gps);
        // 2026-12-13 11:49:22 UTC
        QString shown = q(IEDateTimeText(1797162562, f));
        // Qt's locale data may separate "AM" with a plain or a narrow space.
        shown.replace(QChar(0x202F), ' ');
        time.replace(QChar(0x202F), ' ');
        QCOMPARE(shown, time);

        // The EXIF rows of the window take the same format.
        TIOParams p;
        p.EXIF.HasEXIFData = true;
        p.EXIF.FNumber = 2.8;
        bool found = false;
        for (const TInfoRow& row : IEEXIFRows("photo.jpg", p, f))
            if (row.Label == "F-Number") {
                QCOMPARE(q(row.Value), real);
                found = true;
            }
        QVERIFY(found);
    }
};

BRISCA_GUI_TEST_MAIN(TestLocaleFormat)
#include "test_localeformat.moc"
