// View and window commands of the main window: zoom box, zoom filters, full screen,
// always on top, the menu, the title strip and About; the Space key's mark.
#include <QImage>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QScreen>
#include <QSettings>
#include <QWheelEvent>

#include "engine/effects/effectslist.h"
#include "gui/app/folders.h"
#include "gui/app/mainform.h"
#include "gui/panel/adjustmentpanel.h"
#include "gui/app/titlestrip.h"
#include "gui/photo/openphoto.h"
#include "guitest.h"
#include "windowsteps.h"
#include "gui/widgets/categorypanel.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "windowparts.h"

// Qt Test case that drives TMainForm's view and window commands through its actions, child widgets
// and keys. It then checks the view, the settings file and the message-box log. initTestCase
// writes three flat-colour 400 × 300 PNGs, p1, p2 and p10, plus an empty clip.mov into a temp
// photos folder. init clears the log and deletes the settings file, so each form starts without
// stored values. Photos open asynchronously, so tests wait with QTRY_ until PhotoOf(form) is no
// longer opening before reading the view.
class TestViewCommands : public QObject {
    Q_OBJECT
    TMessageLog log;
    // The shared photo folder, filled once by initTestCase.
    QString photos;

private slots:
    void initTestCase() {
        LoadProgramTranslations();
        photos = QDir::tempPath() + "/photos";
        QDir().mkpath(photos);
        // The three photos differ only in red, 20 × i.
        for (int i : {1, 2, 10}) {
            QImage image(400, 300, QImage::Format_RGB888);
            image.fill(QColor(20 * i, 90, 200));
            QVERIFY(image.save(QString("%1/p%2.png").arg(photos).arg(i)));
        }
        // An empty video file that the folder listing must leave out.
        QFile(photos + "/clip.mov").open(QIODevice::WriteOnly);
    }
    void init() {
        log.Install();
        log.Clear();
        QFile::remove(SettingsFilePath());
    }

    void ZoomBoxInputs() {
        TMainForm form;
        Show(form);
        form.OpenPhoto(photos + "/p1.png");
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        struct Case { const char* typed; double zoom; const char* shown; };
        // The percent sign is optional and spaces around the number are allowed. 10000 is held to
        // the view's 6400. Zero, negative, non-numeric and empty input leave the zoom at the 75
        // set just before and the text as typed.
        for (const Case& c : {Case{"250%", 250, "250%"}, Case{"250", 250, "250%"},
                              Case{"10000%", 6400, "6400%"},  // the box shows the zoom the view allows
                              Case{" 75 ", 75, "75%"},
                              Case{"0", 75, "0"}, Case{"-5", 75, "-5"}, Case{"abc", 75, "abc"}, Case{"%", 75, "%"},
                              Case{"", 75, ""}, Case{"12%%", 75, "12%%"}}) {
            Child<QLineEdit>(form, "EdZoomPrepare")->setText(c.typed);
            QTest::keyClick(Child<QLineEdit>(form, "EdZoomPrepare"), Qt::Key_Return);
            QCOMPARE(View(form)->Zoom(), c.zoom);
            QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString(c.shown));
        }
        // The wheel zooms about the cursor and the box follows.
        QWheelEvent wheel(QPointF(50, 50), View(form)->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(form)->viewport(), &wheel);
        QVERIFY(View(form)->Zoom() > 75);
        // The box shows the zoom rounded to a whole number, followed by "%".
        QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString::number(qRound(View(form)->Zoom())) + "%");
        // A non-zero argument sets that zoom; 0 fits the photo to the view.
        ViewCommandsOf(form)->ActionZoomToFitExecute(300);
        QCOMPARE(View(form)->Zoom(), 300.0);
    }

    // The zoom speaks in the photo's own pixels although the view holds the proxy: a
    // 6000 x 4000 photo fitted in a 1000 x 700 view reads 16 %, and at 100 % one photo
    // pixel covers one screen pixel, drawn from the full-size picture once it comes.
    void ZoomIsInThePhotosOwnPixels() {
        const QString folder = QDir::tempPath() + "/photos-large";
        QDir().mkpath(folder);
        const QString path = folder + "/large.jpg";
        // The large photo is kept between runs and only made when it is missing.
        if (!QFile::exists(path)) {
            QImage image(6000, 4000, QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y) {
                uchar* row = image.scanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    // The pattern changes from pixel to pixel, so any shift or rescale shows up as
                    // a difference. x * 7 wraps modulo 256.
                    row[3 * x] = uchar(x * 7), row[3 * x + 1] = uchar(y * 5), row[3 * x + 2] = uchar((x + y) / 16);
                }
            }
            QVERIFY(image.save(path, "JPG", 95));
        }
        TMainForm form;
        Show(form);
        form.OpenPhoto(path);
        QTRY_VERIFY_WITH_TIMEOUT(!PhotoOf(form)->IsOpening(), 30000);
        TImageView* view = View(form);
        QVERIFY(view->PhotoScale() > 3);  // the view holds the proxy
        QCOMPARE(view->PhotoSize(), QSize(6000, 4000));
        view->resize(1000, 700);
        ViewCommandsOf(form)->ActionZoomToFitExecute(0);
        QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString("16%"));
        QVERIFY(!view->SharpShown());  // the whole photo in sight: the proxy is the picture

        Child<QLineEdit>(form, "EdZoomPrepare")->setText("100");
        QTest::keyClick(Child<QLineEdit>(form, "EdZoomPrepare"), Qt::Key_Return);
        QCOMPARE(view->Zoom(), 100.0);
        // At 100 % the image rectangle is the photo's own 6000 × 4000 in screen pixels.
        QCOMPARE(view->ImageRect().size().toSize(), QSize(6000, 4000));
        // Waits up to 20 s for the full-size part to cover everything in sight.
        QTRY_VERIFY_WITH_TIMEOUT(view->SharpShown() && view->SharpRect().contains(view->VisiblePhotoRect()), 20000);
        const QRect seen = view->VisiblePhotoRect();
        // The screen shows the full-size picture's pixels one for one.
        TIEImageEffectsList& chain = EffectsChain(view->IEBitmap());
        TIERegionCache cache;
        // Renders the visible region at full size through the effect chain, as the reference for
        // the screen grab.
        const TIERegionResult region = IERenderRegion(*chain.RegionRequest(seen.x(), seen.y(), seen.width(), seen.height()), cache);
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        const QPointF origin = view->ImageRect().topLeft();
        int differing = 0;
        // Samples every fifth column and seventh row to keep the loop short.
        for (int y = 0; y < seen.height(); y += 7)
            for (int x = 0; x < seen.width(); x += 5) {
                // A photo point plus the image rectangle's origin gives its viewport pixel. Points
                // outside the grab are skipped.
                const QPoint at = (QPointF(seen.x() + x, seen.y() + y) + origin).toPoint();
                if (!shot.rect().contains(at)) continue;
                const TRGB p = region.picture.Pixel24(x, y);
                differing += shot.pixelColor(at) != QColor(p.r, p.g, p.b);
            }
        QCOMPARE(differing, 0);
        // 400 %: four screen pixels a photo pixel.
        ViewCommandsOf(form)->ActionZoomToFitExecute(400);
        // 400 % of 6000 × 4000 is 24000 × 16000.
        QCOMPARE(view->ImageRect().size().toSize(), QSize(24000, 16000));
        QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString("400%"));
        // Back to fit the proxy is the picture again: no full-size part stays over it.
        ViewCommandsOf(form)->ActionZoomToFitExecute(0);
        QVERIFY(!view->SharpShown());
    }

    void ZoomFilterTagsAndTheirChoice() {
        TMainForm form;
        QCOMPARE(ZoomFilterAction(form, 9)->actionGroup()->checkedAction(), ZoomFilterAction(form, 9));  // Fast Linear by default
        // Tags 0 to 18 each have an action whose data is its tag.
        for (int tag = 0; tag < 19; ++tag) QCOMPARE(ZoomFilterAction(form, tag)->data().toInt(), tag);
        QCOMPARE(ZoomFilterAction(form, 15)->text(), QString("Bicubic (WIC)"));
        QCOMPARE(ZoomFilterAction(form, 16)->text(), QString("Bilinear (WIC)"));
        ZoomFilterAction(form, 15)->trigger();
        QVERIFY(ZoomFilterAction(form, 15)->isChecked());
        QCOMPARE(int(View(form)->ZoomFilter()), int(rfWICLinear));
        ZoomFilterAction(form, 16)->trigger();
        QCOMPARE(int(View(form)->ZoomFilter()), int(rfWICCubic));
        form.close();
        // Closing writes the last chosen tag, 16.
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("zoomfilter").toInt(), 16);
    }

    void FullScreenInAndOut() {
        TMainForm form;
        Show(form);
        // A normal window, so the geometry restored after full screen can be compared.
        form.showNormal();
        form.setGeometry(120, 90, 700, 500);
        // A short wait for the window system to apply the geometry.
        QTest::qWait(50);
        const QRect normal = form.geometry();
        ActionOf(form, "ActionFullScreen")->trigger();
        QVERIFY(ViewCommandsOf(form)->IsFullScreen());
        // Full screen hides the three side panels and the title strip, makes the outer background
        // black, and covers the screen.
        for (const char* panel : {"panelLeft", "panelRight", "panelBottom"}) QVERIFY(!Child<QWidget>(form, panel)->isVisible());
        QVERIFY(!Child<TTitleStrip>(form, "TitleBarPanel1")->isVisible());
        QCOMPARE(View(form)->BackgroundOuter(), QColor(0, 0, 0));
        QCOMPARE(form.geometry(), form.screen()->geometry());
        ActionOf(form, "ActionFullScreen")->trigger();
        QVERIFY(!ViewCommandsOf(form)->IsFullScreen());
        QCOMPARE(form.geometry(), normal);
        // Back in a window, the outer background is 32,34,36 again.
        QCOMPARE(View(form)->BackgroundOuter(), QColor(32, 34, 36));

        // Esc released leaves full screen; in a normal window it does nothing.
        ViewCommandsOf(form)->SetFullScreen(true);
        // The release, not the press, of Escape is what leaves full screen.
        QTest::keyRelease(View(form), Qt::Key_Escape);
        QVERIFY(!ViewCommandsOf(form)->IsFullScreen());
        QTest::keyRelease(View(form), Qt::Key_Escape);
        QVERIFY(!ViewCommandsOf(form)->IsFullScreen());
        QCOMPARE(form.geometry(), normal);

        // From a maximised window, back to maximised.
        form.showMaximized();
        QTest::qWait(50);
        // A maximised window is remembered across full screen.
        ViewCommandsOf(form)->SetFullScreen(true);
        ViewCommandsOf(form)->SetFullScreen(false);
        QVERIFY(form.windowState() & Qt::WindowMaximized);
    }

    // The automatic fit on opening: a photo larger than the view shrinks to fit it, a
    // smaller one shows at 100 %, not blown up.
    void OpeningShrinksALargePhotoAndShowsASmallOneAtFullSize() {
        const QString dir = QDir::tempPath() + "/fitsizes";
        QDir().mkpath(dir);
        QImage small(48, 64, QImage::Format_RGB888);
        small.fill(QColor(200, 120, 40));
        QVERIFY(small.save(dir + "/small.jpg"));
        QImage large(1200, 900, QImage::Format_RGB888);
        large.fill(QColor(40, 120, 200));
        QVERIFY(large.save(dir + "/large.png"));
        TMainForm form;
        Show(form);
        // Small first and large last, so the final check below is about the large photo. The
        // expected zoom is min(viewport width / width, viewport height / height) × 100, capped at
        // 100.
        for (const QString name : {"small.jpg", "large.png"}) {
            form.OpenPhoto(dir + "/" + name);
            QTRY_VERIFY(!PhotoOf(form)->IsOpening());
            const QSize vp = View(form)->viewport()->size();
            const TIEBitmap& shown = View(form)->IEBitmap();
            const double fit = std::min(double(vp.width()) / shown.Width(), double(vp.height()) / shown.Height()) * 100;
            QCOMPARE(View(form)->Zoom(), std::min(fit, 100.0));
            QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString::number(qRound(View(form)->Zoom())) + "%");
        }
        QVERIFY(View(form)->Zoom() < 100);
    }

    // Full screen and back: the photo is fitted to the view as the layout leaves it,
    // wholly inside it and touching two of its sides.
    void FullScreenFitsThePhotoOnceTheLayoutHasSettled() {
        const QString dir = QDir::tempPath() + "/fitlarge";
        QDir().mkpath(dir);
        QImage large(1200, 900, QImage::Format_RGB888);
        large.fill(QColor(90, 60, 30));
        QVERIFY(large.save(dir + "/large.png"));
        TMainForm form;
        Show(form);
        form.showNormal();
        form.setGeometry(20, 20, 760, 540);
        QTest::qWait(50);
        form.OpenPhoto(dir + "/large.png");
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        // The fit comes from the viewport size once the layout has settled. The 0.01 margin allows
        // for rounding at the edges.
        auto checkFitted = [&](const char* when) {
            QTest::qWait(100);  // the layout settles
            const QSize vp = View(form)->viewport()->size();
            const double fit = std::min(double(vp.width()) / 1200, double(vp.height()) / 900) * 100;
            QVERIFY2(qFuzzyCompare(View(form)->Zoom(), fit),
                     qPrintable(QString("%1: zoom %2, fit %3").arg(when).arg(View(form)->Zoom()).arg(fit)));
            const QRectF image = View(form)->ImageRect();
            QVERIFY2(QRectF(View(form)->viewport()->rect()).adjusted(-0.01, -0.01, 0.01, 0.01).contains(image), when);
            QCOMPARE(Child<QLineEdit>(form, "EdZoomPrepare")->text(), QString::number(qRound(fit)) + "%");
        };
        checkFitted("opened");
        ActionOf(form, "ActionFullScreen")->trigger();
        checkFitted("full screen");
        ActionOf(form, "ActionFullScreen")->trigger();
        checkFitted("back");
        // A zoom chosen afterwards stays when the window is resized.
        Child<QLineEdit>(form, "EdZoomPrepare")->setText("50");
        QTest::keyClick(Child<QLineEdit>(form, "EdZoomPrepare"), Qt::Key_Return);
        form.resize(700, 500);
        QTest::qWait(50);
        QCOMPARE(View(form)->Zoom(), 50.0);
    }

    // Read back while the form is still open, so the value is written when toggled, not on close.
    void AlwaysOnTopIsSavedAtOnce() {
        TMainForm form;
        ActionOf(form, "ActionAlwaysOnTop")->trigger();
        QVERIFY(ActionOf(form, "ActionAlwaysOnTop")->isChecked());
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("StayOnTop").toInt(), 1);
        ActionOf(form, "ActionAlwaysOnTop")->trigger();
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("StayOnTop").toInt(), 0);
    }

    void MenuShortcutsAndSeparators() {
        TMainForm form;
        // Lists the menu's action object names in order, with "-" for each separator.
        auto layout = [](QMenu* menu) {
            QStringList items;
            for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->objectName());
            return items.join(' ');
        };
        QCOMPARE(layout(MenuOf(form, "mnuFile")), QString("ActionOpenFolder - ActionExportAllToFolder - ActionExportAdjustments - ActionPrinterSetup "
                                              "ActionPrinterPreview ActionPrint - ActionExit"));
        QCOMPARE(layout(MenuOf(form, "mnuImage")), QString("ActionRotate0 ActionCrop - ActionShowChannels ActionHistogram - "
                                               "ActionGeneralEXIFIPTCInfo"));
        QCOMPARE(layout(MenuOf(form, "mnuView")), QString("ActionRefresh - ActionZoomToFit ActionFullScreen - ActionZoomFilter - ActionAlwaysOnTop - "
                                              "ActionLanguage0"));
        QCOMPARE(layout(MenuOf(form, "mnuHelp")), QString("ActionTutorial - ActionCheckForUpdates - ActionContactUs "
                                              "ActionVisitWebsite - ActionAbout"));
        QCOMPARE(ActionOf(form, "ActionExportAllToFolder")->shortcut(), QKeySequence("Ctrl+Alt+E"));
        QCOMPARE(ActionOf(form, "ActionZoomToFit")->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(ActionOf(form, "ActionFullScreen")->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(ActionOf(form, "ActionExit")->shortcut(), QKeySequence("Alt+F4"));
        QCOMPARE(ActionOf(form, "ActionPrinterSetup")->text(), QString("Printer Setup..."));
        QCOMPARE(ActionOf(form, "ActionPrint")->shortcut(), QKeySequence(QKeySequence::Print));
    }

    // Printer Setup shows the page setup; Print asks the print dialog, then prints the
    // shown picture (to a PDF file here, as no printer is at hand).
    void PrinterSetupAndPrint() {
        TMainForm form;
        Show(form);
        form.OpenPhoto(photos + "/p1.png");
        QTRY_VERIFY(!PhotoOf(form)->IsOpening());
        QString shown = "no dialog";
        // Runs once the modal dialog's own event loop starts. It records which dialog is up and
        // rejects it so that trigger returns.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Any other dialog is reported by class name, so a wrong one shows in the failure.
                shown = qobject_cast<QPageSetupDialog*>(dialog) ? "page setup" : dialog->metaObject()->className();
                dialog->reject();
            }
        });
        ActionOf(form, "ActionPrinterSetup")->trigger();
        QCOMPARE(shown, QString("page setup"));

        const QString pdf = QDir::tempPath() + "/printed.pdf";
        QFile::remove(pdf);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                // Output goes to a PDF file and the dialog is accepted, so printing proceeds
                // without a printer.
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                dialog->done(QDialog::Accepted);
            }
        });
        ActionOf(form, "ActionPrint")->trigger();
        QVERIFY(asked);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // "/Image" marks an image object in the PDF, so the picture reached the page.
        QVERIFY2(bytes.contains("/Image"), "the picture is not on the page");

        // Cancelled: nothing printed.
        QFile::remove(pdf);
        // A rejected print dialog must write no file.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        ActionOf(form, "ActionPrint")->trigger();
        QVERIFY(!QFile::exists(pdf));
    }

    // The strip's colours are given blue first: the pressed menu item is #44484D and
    // the menu bar has the strip's own background.
    void TitleStripColours() {
        // ColorFromBGR reads 0xBBGGRR: 0x4D4844 gives red 0x44, green 0x48, blue 0x4D.
        QCOMPARE(ColorFromBGR(0x4D4844), QColor("#44484D"));
        QCOMPARE(ColorFromBGR(0x242220), QColor(32, 34, 36));
        TTitleStrip strip;
        const QString style = strip.MenuBar()->styleSheet();
        // The style sheet writes the colour in lower-case hex.
        QVERIFY2(style.contains("QMenuBar::item:pressed { background: #44484d; }"), qPrintable(style));
        QVERIFY2(style.contains("QMenuBar { background: #202224;"), qPrintable(style));
    }

    void TitleStripDoubleClickAndAbout() {
        TMainForm form;
        Show(form);
        form.showNormal();
        QTest::qWait(50);
        TTitleStrip* title = Child<TTitleStrip>(form, "TitleBarPanel1");
        // A double-click near the strip's right end toggles maximise each time.
        QTest::mouseDClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(title->width() - 20, 19));
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QTest::mouseDClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(title->width() - 20, 19));
        QVERIFY(!(form.windowState() & Qt::WindowMaximized));
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("Brisca 2.4"));

        ActionOf(form, "ActionAbout")->trigger();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, QString("Information"));
        // The About text has four lines joined by "\r\n": name, version, a blank line, and the
        // website.
        const QStringList lines = log.boxes[0].text.split("\r\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("Brisca"));
        QCOMPARE(lines[1], QString("Version: 2.4"));
        QCOMPARE(lines[2], QString());
        QVERIFY(lines[3].startsWith("Visit Website: https://"));
    }

    void FolderListingAndTheSpaceMark() {
        TMainForm form;
        Show(form);
        ShowFolder(form, photos, 3);  // the video is never listed
        // Natural order puts p10 after p2, at index 2.
        QCOMPARE(QFileInfo(Strip(form)->ImageFileName(2)).fileName(), QString("p10.png"));  // natural order
        QCOMPARE(Child<QLineEdit>(form, "edPath_")->text(), photos);
        Strip(form)->SetSelectedIndex(1);
        QTRY_COMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p2.png - Brisca 2.4"));
        QCOMPARE(View(form)->IEBitmap().Width(), 400);
        QVERIFY(Child<QWidget>(form, "panelRight")->isEnabled());
        // Space typed into an edit toggles the mark on every selected photo: the first press marks
        // all 3, the second unmarks them.
        Strip(form)->selectAll();
        QTest::keyClick(Child<QLineEdit>(form, "EdZoomPrepare"), Qt::Key_Space);  // typed into an edit, still marks
        QCOMPARE(Strip(form)->CheckedCount(), 3);
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), QString("Marked: 3 from 3"));
        QTest::keyClick(Child<QLineEdit>(form, "EdZoomPrepare"), Qt::Key_Space);
        QCOMPARE(Strip(form)->CheckedCount(), 0);
        // In the strip, where the photo was clicked, Space marks the photo once.
        Strip(form)->SetSelectedIndex(1);
        QTRY_COMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("p2.png - Brisca 2.4"));
        // In the strip, one Space press marks the clicked photo once and a second press clears it.
        QTest::keyClick(Strip(form), Qt::Key_Space);
        QCOMPARE(Strip(form)->CheckedCount(), 1);
        QVERIFY(Strip(form)->Checked(1));
        QTest::keyClick(Strip(form), Qt::Key_Space);
        QCOMPARE(Strip(form)->CheckedCount(), 0);

        QDir().mkpath(photos + "/empty");
        // An empty folder shows the no-files label, a title without a photo name, a disabled Next
        // button and "0 from 0".
        ShowFolder(form, photos + "/empty", 0);
        QVERIFY(LabelOf(form, "lblNoFiles2")->isVisible());
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("Brisca 2.4"));
        QVERIFY(!ButtonOf(form, "btNext_")->isEnabled());
        QCOMPARE(LabelOf(form, "lblMarkedCount")->text(), QString("Marked: 0 from 0"));
    }

    void EnterTurnsTheSelectionIntoCropMarginsAndEscCancels() {
        TMainForm form;
        ShowAndOpen(form, photos, 3);
        ActionOf(form, "ActionCrop")->trigger();
        // The crop hint box appears on the first crop only; the second crop below still counts one
        // box.
        QCOMPARE(log.boxes.size(), 1);  // the crop hint, once
        QCOMPARE(View(form)->MouseInteract(), TImageView::miSelect);
        // The selection starts as the whole 400 × 300 photo.
        QCOMPARE(View(form)->Selection(), QRect(0, 0, 400, 300));
        View(form)->SetSelection(QRect(10, 20, 100, 50));
        // Enter turns the 10,20 100 × 50 selection into margins: right = 400 − 10 − 100 = 290,
        // bottom = 300 − 20 − 50 = 230.
        QTest::keyClick(View(form), Qt::Key_Return);
        QCOMPARE(Panel(form)->edtCropLeft->text(), QString("10"));
        QCOMPARE(Panel(form)->edtCropTop->text(), QString("20"));
        QCOMPARE(Panel(form)->edtCropRight->text(), QString("290"));
        QCOMPARE(Panel(form)->edtCropBottom->text(), QString("230"));
        QVERIFY(!View(form)->HasSelection());
        // After Enter the crop button is down and the mouse goes back to scrolling.
        QVERIFY(ButtonOf(form, "SpeedButton4_")->isChecked());
        QCOMPARE(View(form)->MouseInteract(), TImageView::miScroll);

        ActionOf(form, "ActionCrop")->trigger();
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(View(form)->HintShown());
        // Escape clears both the selection and the hint.
        QTest::keyClick(View(form), Qt::Key_Escape);
        QVERIFY(!View(form)->HasSelection());
        QVERIFY(!View(form)->HintShown());
        QCOMPARE(Panel(form)->edtCropLeft->text(), QString("0"));
    }

    void UnreadablePhotoLeavesTheViewEmpty() {
        const QString dir = QDir::tempPath() + "/broken";
        QDir().mkpath(dir);
        QFile bad(dir + "/bad.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file starts with the JPEG start-of-image bytes, but the rest is not a JPEG.
        bad.write("\xFF\xD8 this is not a photo");
        bad.close();
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        // The view stays empty, the title names no photo, and the adjustment panel stays disabled.
        QVERIFY(View(form)->IEBitmap().IsEmpty());
        QCOMPARE(Child<TTitleStrip>(form, "TitleBarPanel1")->Title(), QString("Brisca 2.4"));
        QVERIFY(!Child<QWidget>(form, "panelRight")->isEnabled());
        QTest::qWait(200);  // the thumbnail loader meets the same file
    }

    void PanelsFoldAndRealignThroughThePostedMessage() {
        TMainForm form;
        Show(form);
        // The RAW and crop sections start collapsed, and the adjustment panel is disabled until a
        // photo opens.
        for (TCategoryPanel* p : {Child<TCategoryPanel>(form, "catpanRAW"), Panel(form)->catPanCrop}) QVERIFY(p->Collapsed());
        QVERIFY(!Child<QWidget>(form, "panelRight")->isEnabled());
        QVERIFY(!Panel(form)->edtExposure->isVisible());
        Panel(form)->catpanBrightnessContrastExposure->SetCollapsed(false);
        QVERIFY(Panel(form)->edtExposure->isVisible());
        // Delivers the pending realign message now. The expanded section's field stays visible and
        // the collapsed section's field stays hidden.
        QCoreApplication::sendPostedEvents(&form, WM_REALIGN_PANELS);
        QVERIFY(Panel(form)->edtExposure->isVisible());
        QVERIFY(!Panel(form)->edtTemp->isVisible());
    }
};

BRISCA_GUI_TEST_MAIN(TestViewCommands)
#include "test_viewcommands.moc"
