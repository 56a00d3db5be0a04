// The inspection windows: image information, histogram and channels, alone and as the
// main window opens them for the open photo.
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include "gui/app/mainform.h"
#include "guitest.h"
#include "windowsteps.h"
#include "engine/i18n/translation.h"
#include "engine/imageio/imageinfo.h"
#include "engine/color/iccprofile.h"
#include "engine/imageio/imageio.h"
#include "gui/inspect/formimageinfo.h"
#include "gui/inspect/formrgbchannels.h"
#include "gui/inspect/frmhistogram.h"
#include "engine/processing/channels.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/radiogroup.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

namespace {

using TRows = QList<QPair<QString, QString>>;

// Reads the first two columns of every row. A cell that was never created reads as an empty
// string, so such a row equals qMakePair(QString(), QString()), the trailing blank row the EXIF
// and IPTC checks expect.
TRows GridRows(const QTableWidget* grid) {
    TRows rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto text = [&](int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
        rows << qMakePair(text(0), text(1));
    }
    return rows;
}

// Returns the value of the first row whose label matches. An absent label yields "<no row>" rather
// than an empty string, so a missing row fails QCOMPARE with a readable message instead of
// matching an empty value.
QString Value(const QTableWidget* grid, const QString& label) {
    for (const auto& row : GridRows(grid))
        if (row.first == label) return row.second;
    return "<no row>";
}

// "section<TAB>label<TAB>value" lines of brisca-cli info, as rows of one section.
TRows CliRows(const QString& path, const QString& section, bool rawIPTC = false) {
    // Runs the command-line tool synchronously, allowing at most 30 seconds, then parses whatever
    // it wrote to standard output.
    QProcess cli;
    QStringList args{"info", path};
    // The raw flag matches the second IPTC view (cmbIPTC index 1), whose labels are record keys
    // such as "(2, 5)".
    if (rawIPTC) args << "--raw-iptc";
    cli.start(BRISCA_CLI, args);
    cli.waitForFinished(30000);
    TRows rows;
    // SkipEmptyParts drops blank lines such as the one after the final newline. A line is kept
    // only if it splits into exactly three parts and the first names the section: "EXIF\tExposure
    // Time\t1/250 sec" becomes ("Exposure Time", "1/250 sec").
    for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 3 && parts[0] == section) rows << qMakePair(parts[1], parts[2]);
    }
    return rows;
}

// Keeps the pixels and the parameters read with them together, because SetPhoto takes both and the
// metadata rows come from the parameters.
struct TLoaded {
    TIEBitmap bitmap;
    TIOParams params;
};

TLoaded Load(const QString& path) {
    TLoaded l;
    // Set before the load so the loader can apply the file's orientation while reading.
    l.params.EnableAdjustOrientation = true;
    IELoadFromFile(path.toStdString(), l.bitmap, l.params);
    return l;
}

// A 4 x 2 photo: R, G, B, white on top, then grey, yellow, cyan, magenta.
TIEBitmap ColourPatches() {
    // Pixel initialisers are written blue, green, red. That is why {0, 0, 255} is the red patch,
    // and why the later "white without blue" check expects {0, 255, 255}.
    TIEBitmap b(4, 2, ie24RGB);
    const TRGB px[] = {{0, 0, 255},     {0, 255, 0},   {255, 0, 0},   {255, 255, 255},
                       {128, 128, 128}, {0, 255, 255}, {255, 255, 0}, {255, 0, 255}};
    // Index i goes to column i % 4, row i / 4. For example, i = 5 lands at (1, 1) and gets {0,
    // 255, 255}, the yellow patch.
    for (int i = 0; i < 8; ++i) b.Pixel24(i % 4, i / 4) = px[i];
    return b;
}

// Shows the information window for a loaded photo and waits for its colour count.
void ShowInfo(TFormImageInfo& form, const QString& path, const TLoaded& photo) {
    // The spy is attached before SetPhoto because counting may finish before show() returns.
    // count() > 0 catches an emission that already happened; wait() covers a later one for up to
    // ten seconds.
    QSignalSpy counted(&form, &TFormImageInfo::UniqueColorsCounted);
    form.SetPhoto(path, photo.params, photo.bitmap);
    Show(form);
    // A failing QVERIFY only returns from this helper, so callers check QTest::currentTestFailed()
    // before going on.
    QVERIFY(counted.count() > 0 || counted.wait(10000));
}

// Converts the window's current bitmap to 24-bit so an 8-bit grey channel image can be read as
// TRGB. A grey level v then reads as {v, v, v}.
TRGB Shown(const TFormRGBChannels& form, int x, int y) {
    TIEBitmap rgb = form.iev->IEBitmap();
    rgb.ConvertTo(ie24RGB);
    return rgb.Pixel24(x, y);
}

}  // namespace

// Qt Test runs the private slots in declaration order, after initTestCase. The test data folder
// comes from BRISCA_TEST_DATA.
class TestInspect : public QObject {
    Q_OBJECT
    QString data = BRISCA_TEST_DATA;

private slots:
    // Loads the translation tables once; the caption test switches language and relies on them.
    void initTestCase() { LoadProgramTranslations(); }

    void InfoWindowShowsTheRowsOfBriscaCliInfo() {
        const QString path = data + "/exif_iptc.jpg";
        const TLoaded photo = Load(path);
        TFormImageInfo form;
        ShowInfo(form, path, photo);
        // Stops here if ShowInfo's QVERIFY failed, since the grids may still be incomplete.
        if (QTest::currentTestFailed()) return;

        // Compares the whole grid to the tool's rows, so labels, order and text must agree row for
        // row.
        QCOMPARE(GridRows(form.StringGridGeneral), CliRows(path, "General"));
        QCOMPARE(Value(form.StringGridGeneral, "Estimated Quality:"), QString("85%"));
        QCOMPARE(Value(form.StringGridGeneral, "Number of Unique Colors:"),
                 QString::number(IEUniqueColors(photo.bitmap)));
        // 61 EXIF rows and an empty one; the grid is enabled for a photo with EXIF.
        TRows exif = CliRows(path, "EXIF");
        // The grid has one row more than the tool's 61: a final empty row, which the next line
        // appends before comparing.
        QCOMPARE(exif.size(), 61);
        exif << qMakePair(QString(), QString());
        QCOMPARE(GridRows(form.StringGridEXIF), exif);
        QCOMPARE(Value(form.StringGridEXIF, "Exposure Time"), QString("1/250 sec"));
        QVERIFY(form.chEXIF->isChecked());
        QVERIFY(form.StringGridEXIF->isEnabled());
        // Both IPTC views.
        QCOMPARE(form.cmbIPTC->currentIndex(), 0);
        QCOMPARE(GridRows(form.StringGridIPTC), CliRows(path, "IPTC"));
        QCOMPARE(Value(form.StringGridIPTC, "Object Name"), QString("Tower"));
        QCOMPARE(Value(form.StringGridIPTC, "Keywords"), QString("paris; night"));
        QCOMPARE(Value(form.StringGridIPTC, "City"), QString("Paris"));
        // Changing the index rebuilds the IPTC grid in raw form, with record keys as labels.
        form.cmbIPTC->setCurrentIndex(1);
        QCOMPARE(GridRows(form.StringGridIPTC), CliRows(path, "IPTC", true));
        QCOMPARE(Value(form.StringGridIPTC, "(2, 5)"), QString("Tower"));
        QCOMPARE(form.StringGridIPTC->horizontalHeaderItem(0)->text(), QString("Name"));
        QCOMPARE(form.StringGridIPTC->horizontalHeaderItem(1)->text(), QString("Value"));

        // The value column takes the grid's width less the name column and 50.
        form.resize(800, 500);
        // Lets the resize and the window's column layout run before the widths are read.
        QCoreApplication::processEvents();
        QCOMPARE(form.StringGridGeneral->columnWidth(1),
                 form.StringGridGeneral->width() - form.StringGridGeneral->columnWidth(0) - 50);

        // A new showing goes back to the Photoshop fields; Escape closes, from a grid too.
        form.hide();
        // Showing again must reset the IPTC view to index 0 and refill the Photoshop rows, as the
        // next two checks expect.
        form.show();
        QCOMPARE(form.cmbIPTC->currentIndex(), 0);
        QCOMPARE(Value(form.StringGridIPTC, "City"), QString("Paris"));
        // Focus is put on a grid first so the Escape key press goes to the grid rather than to the
        // form itself.
        form.StringGridEXIF->setFocus();
        QTest::keyClick(form.StringGridEXIF, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // A tagged photo's General rows end with its colour profile, as brisca-cli info's do.
    void InfoWindowNamesTheColourProfile() {
        // A fixed temporary name, overwritten on each run.
        const QString path = QDir::tempPath() + "/adobe_info.png";
        TIOParams tagged;
        tagged.ICC_Profile = iecolor::AdobeRGBProfile();
        // Saving with an ICC profile embeds it. Both the window and the tool must then name it
        // "Adobe RGB (1998)".
        IESaveToFile(path.toStdString(), ColourPatches(), tagged);
        const TLoaded photo = Load(path);
        TFormImageInfo form;
        ShowInfo(form, path, photo);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(Value(form.StringGridGeneral, "Color Profile:"), QString("Adobe RGB (1998)"));
        QCOMPARE(GridRows(form.StringGridGeneral), CliRows(path, "General"));
    }

    void InfoWindowOnAPngWithoutMetadata() {
        const QString path = QDir::tempPath() + "/plain.png";
        // Checks that the name's extension is a readable format before writing the file.
        QVERIFY(IEIsReadableFileName(path.toStdString()));
        IESaveToFile(path.toStdString(), ColourPatches(), TIOParams());
        const TLoaded photo = Load(path);
        TFormImageInfo form;
        QSignalSpy counted(&form, &TFormImageInfo::UniqueColorsCounted);
        form.SetPhoto(path, photo.params, photo.bitmap);
        form.show();
        QVERIFY(counted.count() > 0 || counted.wait(10000));

        const TRows general = GridRows(form.StringGridGeneral);
        // Eleven General rows: there is no "Estimated Quality:" row for a PNG, as the loop below
        // confirms.
        QCOMPARE(general.size(), 11);
        for (const auto& row : general) QVERIFY(row.first != "Estimated Quality:");
        // The patches hold eight distinct colours, so the count is 8.
        QCOMPARE(Value(form.StringGridGeneral, "Number of Unique Colors:"), QString("8"));
        // No IPTC: the header and one empty row.
        QCOMPARE(GridRows(form.StringGridIPTC), (TRows{qMakePair(QString(), QString())}));
        // No EXIF: the labels with empty values, the check box off and the grid disabled
        // until the user checks it.
        QCOMPARE(form.StringGridEXIF->rowCount(), 62);
        QCOMPARE(form.StringGridEXIF->item(1, 0)->text(), QString("Make"));
        QCOMPARE(form.StringGridEXIF->item(1, 1)->text(), QString());
        QVERIFY(!form.chEXIF->isChecked());
        QVERIFY(!form.StringGridEXIF->isEnabled());
        form.chEXIF->click();
        QVERIFY(form.StringGridEXIF->isEnabled());
    }

    void InfoWindowCaptionsAreTranslated() {
        // Language index 1 is German, per the trailing comment.
        Translations().SetCurrentLanguage(1);  // de
        TFormImageInfo form;
        const TLoaded photo = Load(data + "/exif_iptc.jpg");
        form.SetPhoto(data + "/exif_iptc.jpg", photo.params, photo.bitmap);
        form.show();
        QCOMPARE(form.windowTitle(), QString::fromStdString(Translate("General/EXIF/IPTC Info")));
        // The inequality proves a translation really exists, rather than Translate returning its
        // key unchanged.
        QVERIFY(form.windowTitle() != "General/EXIF/IPTC Info");
        QCOMPARE(form.PageControl1->tabText(1), QString("EXIF"));  // not translated
        QCOMPARE(form.cmbIPTC->itemText(0), QString::fromStdString(Translate("Show Photoshop IPTC Fields")));
        QVERIFY(form.cmbIPTC->itemText(0) != "Show Photoshop IPTC Fields");
        // Row labels stay English.
        QCOMPARE(form.StringGridGeneral->item(0, 0)->text(), QString("File Name:"));
        // Restores language 0 so later tests see English captions.
        Translations().SetCurrentLanguage(0);
    }

    void HistogramWindowSwitchesChannelAndStyle() {
        const TIEBitmap photo = ColourPatches();
        TfrmHistogram form;
        // Same spy-before-show pattern as ShowInfo, for the histogram count.
        QSignalSpy counted(&form, &TfrmHistogram::Counted);
        form.SetImage(photo);
        form.show();
        QVERIFY(counted.count() > 0 || counted.wait(10000));
        THistogramBox* box = form.HistogramBox1;
        QVERIFY(box->HasData());
        // The box's data must equal a histogram computed independently from the same pixels.
        QCOMPARE(box->Histogram().Hue, IEHistogram(photo).Hue);
        QCOMPARE(box->Histogram().Gray, IEHistogram(photo).Gray);
        // As made: grey level, combined.
        QCOMPARE(form.ComboBox1->currentIndex(), 0);
        QCOMPARE(form.ComboBox2->currentIndex(), 2);
        QCOMPARE(box->Channels(), hcGray);
        QCOMPARE(box->Style(), hsCombined);

        // The order of ComboBox1's items; index i must select sets[i].
        const TIEHistogramChannels sets[] = {hcGray, hcRGB, hcRed, hcGreen, hcBlue, hcHue};
        QImage previous;
        for (int i = 0; i < 6; ++i) {
            form.ComboBox1->setCurrentIndex(i);
            QCOMPARE(box->Channels(), sets[i]);
            QCOMPARE(box->Style(), hsCombined);
            const QImage drawn = box->grab().toImage();
            // Each channel set must draw differently from the one before. For i = 0 the previous
            // image is an empty QImage.
            QVERIFY2(drawn != previous, qPrintable(QString("channel %1 draws as the one before").arg(i)));
            previous = drawn;
        }
        // ComboBox2 index i is cast directly to THistogramStyle. The channel stays hcHue, the last
        // one the loop above chose.
        for (int i = 0; i < 3; ++i) {
            form.ComboBox2->setCurrentIndex(i);
            QCOMPARE(box->Style(), THistogramStyle(i));
            QCOMPARE(box->Channels(), hcHue);
            const QImage drawn = box->grab().toImage();
            QVERIFY(drawn != previous);
            previous = drawn;
        }
        // Button1 closes the window.
        form.Button1->click();
        QVERIFY(!form.isVisible());
    }

    // The photo and its colour channels show in the screen's colours (sRGB here), a
    // single channel as its grey values; the window's bitmap keeps the photo's numbers.
    void ChannelsWindowShowsThePhotoInTheScreensColours() {
        // A uniform 16 x 12 fill, so pixel (5, 5) holds the colour whatever the layout.
        const TRGB colour{40, 160, 210};
        TIEBitmap photo(16, 12, ie24RGB);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) photo.Row24(y)[x] = colour;
        TIEBitmap expected(1, 1, ie24RGB);
        expected.Row24(0)[0] = colour;
        // Converts one pixel from Adobe RGB with the same conversion to get the value the screen
        // should show.
        iecolor::ConvertToSRGB(expected, iecolor::AdobeRGBProfile());
        const TRGB want = expected.Row24(0)[0];
        // Guards the test's meaning: if conversion left the colour unchanged, the painted check
        // could not tell converted from raw.
        QVERIFY(!(want == colour));

        TFormRGBChannels form;
        form.SetImage(photo, iecolor::AdobeRGBProfile());
        Show(form);
        // The bitmap keeps the photo's numbers, while the painted image (next check) is converted.
        QCOMPARE(form.iev->IEBitmap().Row24(5)[5], colour);
        QCOMPARE(form.iev->PaintedImage().pixelColor(5, 5), QColor(want.r, want.g, want.b));
        form.chGreen->click();
        form.chBlue->click();  // red alone: its grey values as they are
        // Red alone is shown as its raw grey level. With colour {40, 160, 210} in blue, green, red
        // order, that is 210, 210, 210.
        QCOMPARE(form.iev->PaintedImage().pixelColor(5, 5), QColor(colour.r, colour.r, colour.r));
        form.rbHSVChannels->click();
        const TIEBitmap hue = IEChannelImage(photo, iccHue);
        // The hue channel is an 8-bit image, so it is read through Scanline as one byte per pixel.
        const uint8_t h = hue.Scanline(5)[5];
        QCOMPARE(form.iev->PaintedImage().pixelColor(5, 5), QColor(h, h, h));
        form.Button1->click();
    }

    void ChannelsWindowSwitchesModeAndChannel() {
        TIEBitmap photo = ColourPatches();
        // Kept to prove at the end that nothing done in the window altered the caller's photo.
        const TIEBitmap before = photo;
        TFormRGBChannels form;
        form.SetImage(photo);
        Show(form);
        // As made: RGB mode, all channels on, the full-colour copy.
        QVERIFY(form.rbRGBChannels->isChecked());
        QVERIFY(form.iev->IEBitmap().SameImage(photo));
        QVERIFY(!form.rgCMYK->isEnabled() && !form.rgHSV->isEnabled());

        // Blue off: red and green stay; green off too: the red channel in grey.
        form.chBlue->click();
        // Pixel (3, 0) is white; with blue off it shows {0, 255, 255} in blue, green, red order.
        QCOMPARE(Shown(form, 3, 0), (TRGB{0, 255, 255}));  // white without blue
        form.chGreen->click();
        // With only one channel left, the view holds an 8-bit grey image.
        QCOMPARE(form.iev->IEBitmap().PixelFormat(), ie8g);
        // Pixel (0, 0) is the red patch, so its red level is 255 and shows as white. The green
        // patch at (1, 0) has red 0 and shows black.
        QCOMPARE(Shown(form, 0, 0), (TRGB{255, 255, 255}));  // red is bright
        QCOMPARE(Shown(form, 1, 0), (TRGB{0, 0, 0}));        // green is dark
        // With every switch off, the window falls back to full colour.
        form.chRed->click();                                   // all off: full colour
        QVERIFY(form.iev->IEBitmap().SameImage(photo));
        // Red is turned back on, leaving red on and green and blue off. The return to RGB below
        // relies on this state.
        form.chRed->click();

        // CMYK: the switches are off limits, cyan first, then black.
        form.rbCMYBChannels->click();
        QVERIFY(!form.chRed->isEnabled() && form.rgCMYK->isEnabled() && !form.rgHSV->isEnabled());
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(photo, iccCyan)));
        // Item 3 of the CMYK group is black.
        form.rgCMYK->Item(3)->click();
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(photo, iccBlack)));
        // Pixel (0, 1) is grey 128, so K = 255 - 128 = 127.
        QCOMPARE(Shown(form, 0, 1).r, uint8_t(127));  // mid grey has K = 255 - 128

        // HSV: saturation.
        form.rbHSVChannels->click();
        QVERIFY(form.rgHSV->isEnabled() && !form.rgCMYK->isEnabled());
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(photo, iccHue)));
        // Item 1 of the HSV group is saturation.
        form.rgHSV->Item(1)->click();
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(photo, iccSaturation)));

        // Back to RGB: the switches as they were (green and blue off).
        form.rbRGBChannels->click();
        QVERIFY(form.chRed->isEnabled());
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(photo, iccRed)));

        // Fit and 100 %.
        form.Button3->click();
        QCOMPARE(form.iev->Zoom(), 100.0);
        form.Button2->click();
        QVERIFY(form.iev->Zoom() > 100.0);

        // Another showing with another photo keeps the mode and choices.
        form.hide();
        // The mode is changed while the window is hidden. SetImage must keep it, along with
        // saturation chosen earlier.
        form.rbHSVChannels->click();
        TIEBitmap other(3, 3, ie24RGB);
        other.Fill(MakeColor(200, 100, 50));
        form.SetImage(other);
        form.show();
        QVERIFY(form.iev->IEBitmap().SameImage(IEChannelImage(other, iccSaturation)));
        QVERIFY(photo.SameImage(before));
    }

    void MainWindowOpensTheWindowsForTheOpenPhoto() {
        const QString dir = QDir::tempPath() + "/inspect";
        QDir().mkpath(dir);
        // Removes any earlier copy first, because QFile::copy fails when the destination already
        // exists.
        QFile::remove(dir + "/exif_iptc.jpg");
        QVERIFY(QFile::copy(data + "/exif_iptc.jpg", dir + "/exif_iptc.jpg"));
        TMainForm form;
        Show(form);
        ShowFolder(form, dir, 1);
        Strip(form)->SetSelectedIndex(0);
        // Polls until the main view has loaded the selected file.
        QTRY_VERIFY(!View(form)->IEBitmap().IsEmpty());

        // Each modal window is looked at from inside its own event loop, then closed.
        QString seen;
        // Each action opens a modal window whose event loop blocks trigger(). The zero-time timer
        // fires inside that loop, inspects the window, and closes it. `check` is captured by value
        // because inspect returns before the timer fires.
        auto inspect = [&](std::function<void(QWidget*)> check) {
            QTimer::singleShot(0, &form, [&, check] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal) {
                    // Records the missing window so the following QCOMPARE fails with that
                    // message.
                    seen = "no modal window";
                    return;
                }
                check(modal);
                // Closing ends the modal loop, so trigger() returns and the comparison can run.
                modal->close();
            });
        };
        inspect([&](QWidget* w) {
            auto* info = qobject_cast<TFormImageInfo*>(w);
            seen = info ? Value(info->StringGridEXIF, "Exposure Time") + "|" +
                              Value(info->StringGridGeneral, "Current Size:") + "|" +
                              Value(info->StringGridIPTC, "City")
                        : "not the information window";
        });
        ActionOf(form, "ActionGeneralEXIFIPTCInfo")->trigger();
        QCOMPARE(seen, QString("1/250 sec|48 x 64 pixels|Paris"));

        inspect([&](QWidget* w) {
            auto* histogram = qobject_cast<TfrmHistogram*>(w);
            seen = histogram ? histogram->objectName() : "not the histogram window";
        });
        ActionOf(form, "ActionHistogram")->trigger();
        QCOMPARE(seen, QString("frmHistogram"));

        inspect([&](QWidget* w) {
            auto* channels = qobject_cast<TFormRGBChannels*>(w);
            // The channel window must hold the same pixels as the main view's bitmap.
            seen = channels && channels->iev->IEBitmap().SameImage(View(form)->IEBitmap())
                       ? "channels of the photo"
                       : "not the photo's channels";
        });
        ActionOf(form, "ActionShowChannels")->trigger();
        QCOMPARE(seen, QString("channels of the photo"));
        QTest::qWait(100);  // the thumbnail loader finishes with the file
    }
};

BRISCA_GUI_TEST_MAIN(TestInspect)
#include "test_inspect.moc"
