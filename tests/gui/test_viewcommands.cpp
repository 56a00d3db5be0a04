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

class TestViewCommands : public QObject {
    Q_OBJECT
    TMessageLog log;
    QString photos;

private slots:
    void initTestCase() {
        LoadProgramTranslations();
        photos = QDir::tempPath() + "/photos";
        QDir().mkpath(photos);
        for (int i : {1, 2, 10}) {
            QImage image(400, 300, QImage::Format_RGB888);
            image.fill(QColor(20 * i, 90, 200));
            QVERIFY(image.save(QString("%1/p%2.png").arg(photos).arg(i)));
        }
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
        QTRY_VERIFY(!form.Photo->IsOpening());
        struct Case { const char* typed; double zoom; const char* shown; };
        for (const Case& c : {Case{"250%", 250, "250%"}, Case{"250", 250, "250%"},
                              Case{"10000%", 6400, "6400%"},  // the box shows the zoom the view allows
                              Case{" 75 ", 75, "75%"},
                              Case{"0", 75, "0"}, Case{"-5", 75, "-5"}, Case{"abc", 75, "abc"}, Case{"%", 75, "%"},
                              Case{"", 75, ""}, Case{"12%%", 75, "12%%"}}) {
            form.EdZoomPrepare->setText(c.typed);
            QTest::keyClick(form.EdZoomPrepare, Qt::Key_Return);
            QCOMPARE(form.NewImageView->Zoom(), c.zoom);
            QCOMPARE(form.EdZoomPrepare->text(), QString(c.shown));
        }
        // The wheel zooms about the cursor and the box follows.
        QWheelEvent wheel(QPointF(50, 50), form.NewImageView->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.NewImageView->viewport(), &wheel);
        QVERIFY(form.NewImageView->Zoom() > 75);
        QCOMPARE(form.EdZoomPrepare->text(), QString::number(qRound(form.NewImageView->Zoom())) + "%");
        form.ActionZoomToFitExecute(300);
        QCOMPARE(form.NewImageView->Zoom(), 300.0);
    }

    void ZoomFilterTagsAndTheirChoice() {
        TMainForm form;
        QCOMPARE(form.ZoomFilterGroup->checkedAction(), form.ActionZoomFilters[9]);  // Fast Linear by default
        for (int tag = 0; tag < 19; ++tag) QCOMPARE(form.ActionZoomFilters[tag]->data().toInt(), tag);
        QCOMPARE(form.ActionZoomFilters[15]->text(), QString("Bicubic (WIC)"));
        QCOMPARE(form.ActionZoomFilters[16]->text(), QString("Bilinear (WIC)"));
        form.ActionZoomFilters[15]->trigger();
        QCOMPARE(form.fZoomFilter, 15);
        QCOMPARE(int(form.NewImageView->ZoomFilter()), int(rfWICLinear));
        form.ActionZoomFilters[16]->trigger();
        QCOMPARE(int(form.NewImageView->ZoomFilter()), int(rfWICCubic));
        form.close();
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("zoomfilter").toInt(), 16);
    }

    void FullScreenInAndOut() {
        TMainForm form;
        Show(form);
        form.showNormal();
        form.setGeometry(120, 90, 700, 500);
        QTest::qWait(50);
        const QRect normal = form.geometry();
        form.ActionFullScreen->trigger();
        QVERIFY(form.IsFullScreen());
        QVERIFY(!form.panelLeft->isVisible() && !form.panelRight->isVisible() && !form.panelBottom->isVisible());
        QVERIFY(!form.TitleBarPanel1->isVisible());
        QCOMPARE(form.NewImageView->BackgroundOuter(), QColor(0, 0, 0));
        QCOMPARE(form.geometry(), form.screen()->geometry());
        form.ActionFullScreen->trigger();
        QVERIFY(!form.IsFullScreen());
        QCOMPARE(form.geometry(), normal);
        QCOMPARE(form.NewImageView->BackgroundOuter(), QColor(32, 34, 36));

        // Esc released leaves full screen; in a normal window it does nothing.
        form.SetFullScreen(true);
        QTest::keyRelease(form.NewImageView, Qt::Key_Escape);
        QVERIFY(!form.IsFullScreen());
        QTest::keyRelease(form.NewImageView, Qt::Key_Escape);
        QVERIFY(!form.IsFullScreen());
        QCOMPARE(form.geometry(), normal);

        // From a maximised window, back to maximised.
        form.showMaximized();
        QTest::qWait(50);
        form.SetFullScreen(true);
        form.SetFullScreen(false);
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
        for (const QString name : {"small.jpg", "large.png"}) {
            form.OpenPhoto(dir + "/" + name);
            QTRY_VERIFY(!form.Photo->IsOpening());
            const QSize vp = form.NewImageView->viewport()->size();
            const TIEBitmap& shown = form.NewImageView->IEBitmap();
            const double fit = std::min(double(vp.width()) / shown.Width(), double(vp.height()) / shown.Height()) * 100;
            QCOMPARE(form.NewImageView->Zoom(), std::min(fit, 100.0));
            QCOMPARE(form.EdZoomPrepare->text(), QString::number(qRound(form.NewImageView->Zoom())) + "%");
        }
        QVERIFY(form.NewImageView->Zoom() < 100);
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
        QTRY_VERIFY(!form.Photo->IsOpening());
        auto checkFitted = [&](const char* when) {
            QTest::qWait(100);  // the layout settles
            const QSize vp = form.NewImageView->viewport()->size();
            const double fit = std::min(double(vp.width()) / 1200, double(vp.height()) / 900) * 100;
            QVERIFY2(qFuzzyCompare(form.NewImageView->Zoom(), fit),
                     qPrintable(QString("%1: zoom %2, fit %3").arg(when).arg(form.NewImageView->Zoom()).arg(fit)));
            const QRectF image = form.NewImageView->ImageRect();
            QVERIFY2(QRectF(form.NewImageView->viewport()->rect()).adjusted(-0.01, -0.01, 0.01, 0.01).contains(image), when);
            QCOMPARE(form.EdZoomPrepare->text(), QString::number(qRound(fit)) + "%");
        };
        checkFitted("opened");
        form.ActionFullScreen->trigger();
        checkFitted("full screen");
        form.ActionFullScreen->trigger();
        checkFitted("back");
        // A zoom chosen afterwards stays when the window is resized.
        form.EdZoomPrepare->setText("50");
        QTest::keyClick(form.EdZoomPrepare, Qt::Key_Return);
        form.resize(700, 500);
        QTest::qWait(50);
        QCOMPARE(form.NewImageView->Zoom(), 50.0);
    }

    void AlwaysOnTopIsSavedAtOnce() {
        TMainForm form;
        form.ActionAlwaysOnTop->trigger();
        QVERIFY(form.fStayOnTop);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("StayOnTop").toInt(), 1);
        form.ActionAlwaysOnTop->trigger();
        QCOMPARE(QSettings(SettingsFilePath(), QSettings::IniFormat).value("StayOnTop").toInt(), 0);
    }

    void MenuShortcutsAndSeparators() {
        TMainForm form;
        auto layout = [](QMenu* menu) {
            QStringList items;
            for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->objectName());
            return items.join(' ');
        };
        QCOMPARE(layout(form.mnuFile), QString("ActionOpenFolder - ActionExportAllToFolder - ActionExportAdjustments - ActionPrinterSetup "
                                              "ActionPrinterPreview ActionPrint - ActionExit"));
        QCOMPARE(layout(form.mnuImage), QString("ActionRotate0 ActionCrop - ActionShowChannels ActionHistogram - "
                                               "ActionGeneralEXIFIPTCInfo"));
        QCOMPARE(layout(form.mnuView), QString("ActionRefresh - ActionZoomToFit ActionFullScreen - ActionZoomFilter - ActionAlwaysOnTop - "
                                              "ActionLanguage0"));
        QCOMPARE(layout(form.mnuHelp), QString("ActionTutorial - ActionCheckForUpdates - ActionContactUs "
                                              "ActionVisitWebsite - ActionAbout"));
        QCOMPARE(form.ActionExportAllToFolder->shortcut(), QKeySequence("Ctrl+Alt+E"));
        QCOMPARE(form.ActionZoomToFit->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(form.ActionFullScreen->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(form.ActionExit->shortcut(), QKeySequence("Alt+F4"));
        QCOMPARE(form.ActionPrinterSetup->text(), QString("Printer Setup..."));
        QCOMPARE(form.ActionPrint->shortcut(), QKeySequence(QKeySequence::Print));
    }

    // Printer Setup shows the page setup; Print asks the print dialog, then prints the
    // shown picture (to a PDF file here, as no printer is at hand).
    void PrinterSetupAndPrint() {
        TMainForm form;
        Show(form);
        form.OpenPhoto(photos + "/p1.png");
        QTRY_VERIFY(!form.Photo->IsOpening());
        QString shown = "no dialog";
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = qobject_cast<QPageSetupDialog*>(dialog) ? "page setup" : dialog->metaObject()->className();
                dialog->reject();
            }
        });
        form.ActionPrinterSetup->trigger();
        QCOMPARE(shown, QString("page setup"));

        const QString pdf = QDir::tempPath() + "/printed.pdf";
        QFile::remove(pdf);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
                dialog->done(QDialog::Accepted);
            }
        });
        form.ActionPrint->trigger();
        QVERIFY(asked);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY2(bytes.contains("/Image"), "the picture is not on the page");

        // Cancelled: nothing printed.
        QFile::remove(pdf);
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        form.ActionPrint->trigger();
        QVERIFY(!QFile::exists(pdf));
    }

    // The strip's colours are given blue first: the pressed menu item is #44484D and
    // the menu bar has the strip's own background.
    void TitleStripColours() {
        QCOMPARE(ColorFromBGR(0x4D4844), QColor("#44484D"));
        QCOMPARE(ColorFromBGR(0x242220), QColor(32, 34, 36));
        TTitleStrip strip;
        const QString style = strip.MenuBar()->styleSheet();
        QVERIFY2(style.contains("QMenuBar::item:pressed { background: #44484d; }"), qPrintable(style));
        QVERIFY2(style.contains("QMenuBar { background: #202224;"), qPrintable(style));
    }

    void TitleStripDoubleClickAndAbout() {
        TMainForm form;
        Show(form);
        form.showNormal();
        QTest::qWait(50);
        QTest::mouseDClick(form.TitleBarPanel1, Qt::LeftButton, Qt::NoModifier, QPoint(form.TitleBarPanel1->width() - 20, 19));
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QTest::mouseDClick(form.TitleBarPanel1, Qt::LeftButton, Qt::NoModifier, QPoint(form.TitleBarPanel1->width() - 20, 19));
        QVERIFY(!(form.windowState() & Qt::WindowMaximized));
        QCOMPARE(form.TitleBarPanel1->Title(), QString("Brisca 2.4"));

        form.ActionAbout->trigger();
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].title, QString("Information"));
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
        QCOMPARE(QFileInfo(form.FolderThumbView1->ImageFileName(2)).fileName(), QString("p10.png"));  // natural order
        QCOMPARE(form.edPath_->text(), photos);
        form.FolderThumbView1->SetSelectedIndex(1);
        QTRY_COMPARE(form.TitleBarPanel1->Title(), QString("p2.png - Brisca 2.4"));
        QCOMPARE(form.NewImageView->IEBitmap().Width(), 400);
        QVERIFY(form.panelRight->isEnabled());
        form.FolderThumbView1->selectAll();
        QTest::keyClick(form.EdZoomPrepare, Qt::Key_Space);  // typed into an edit, still marks
        QCOMPARE(form.FolderThumbView1->CheckedCount(), 3);
        QCOMPARE(form.lblMarkedCount->text(), QString("Marked: 3 from 3"));
        QTest::keyClick(form.EdZoomPrepare, Qt::Key_Space);
        QCOMPARE(form.FolderThumbView1->CheckedCount(), 0);

        QDir().mkpath(photos + "/empty");
        ShowFolder(form, photos + "/empty", 0);
        QVERIFY(form.lblNoFiles2->isVisible());
        QCOMPARE(form.TitleBarPanel1->Title(), QString("Brisca 2.4"));
        QVERIFY(!form.btNext_->isEnabled());
        QCOMPARE(form.lblMarkedCount->text(), QString("Marked: 0 from 0"));
    }

    void EnterTurnsTheSelectionIntoCropMarginsAndEscCancels() {
        TMainForm form;
        ShowAndOpen(form, photos, 3);
        form.ActionCrop->trigger();
        QCOMPARE(log.boxes.size(), 1);  // the crop hint, once
        QCOMPARE(form.NewImageView->MouseInteract(), TImageView::miSelect);
        QCOMPARE(form.NewImageView->Selection(), QRect(0, 0, 400, 300));
        form.NewImageView->SetSelection(QRect(10, 20, 100, 50));
        QTest::keyClick(form.NewImageView, Qt::Key_Return);
        QCOMPARE(form.AdjustmentPanel->edtCropLeft->text(), QString("10"));
        QCOMPARE(form.AdjustmentPanel->edtCropTop->text(), QString("20"));
        QCOMPARE(form.AdjustmentPanel->edtCropRight->text(), QString("290"));
        QCOMPARE(form.AdjustmentPanel->edtCropBottom->text(), QString("230"));
        QVERIFY(!form.NewImageView->HasSelection());
        QVERIFY(form.SpeedButton4_->isChecked());
        QCOMPARE(form.NewImageView->MouseInteract(), TImageView::miScroll);

        form.ActionCrop->trigger();
        QCOMPARE(log.boxes.size(), 1);
        QVERIFY(form.NewImageView->HintShown());
        QTest::keyClick(form.NewImageView, Qt::Key_Escape);
        QVERIFY(!form.NewImageView->HasSelection());
        QVERIFY(!form.NewImageView->HintShown());
        QCOMPARE(form.AdjustmentPanel->edtCropLeft->text(), QString("0"));
    }

    void UnreadablePhotoLeavesTheViewEmpty() {
        const QString dir = QDir::tempPath() + "/broken";
        QDir().mkpath(dir);
        QFile bad(dir + "/bad.jpg");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\xFF\xD8 this is not a photo");
        bad.close();
        TMainForm form;
        ShowAndOpen(form, dir, 1);
        QVERIFY(form.NewImageView->IEBitmap().IsEmpty());
        QCOMPARE(form.TitleBarPanel1->Title(), QString("Brisca 2.4"));
        QVERIFY(!form.panelRight->isEnabled());
        QTest::qWait(200);  // the thumbnail loader meets the same file
    }

    void PanelsFoldAndRealignThroughThePostedMessage() {
        TMainForm form;
        Show(form);
        for (TCategoryPanel* p : {form.catpanRAW, form.AdjustmentPanel->catPanCrop}) QVERIFY(p->Collapsed());
        QVERIFY(!form.panelRight->isEnabled());
        QVERIFY(!form.AdjustmentPanel->edtExposure->isVisible());
        form.AdjustmentPanel->catpanBrightnessContrastExposure->SetCollapsed(false);
        QVERIFY(form.AdjustmentPanel->edtExposure->isVisible());
        QCoreApplication::sendPostedEvents(&form, WM_REALIGN_PANELS);
        QVERIFY(form.AdjustmentPanel->edtExposure->isVisible());
        QVERIFY(!form.AdjustmentPanel->edtTemp->isVisible());
    }
};

BRISCA_GUI_TEST_MAIN(TestViewCommands)
#include "test_viewcommands.moc"
