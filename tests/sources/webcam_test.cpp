/*
 * Tests for the webcam dialog TVideoForm, built on the main form fixture with fake cameras in
 * slots 0 and 2 and a camera in slot 3 that refuses to connect. Choose drives the driver combo box
 * the way a user does, which selects and previews a camera through the dialog's TVideo. The tests
 * check the dialog's layout, the error text sent to the fixture's services, the snapshot button's
 * enabled state and the snapshot that replaces the document image. They also check the menu check
 * mark and that every camera is released once the main form is torn down.
 */
#include "sources/webcam.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/exchange_file.h"
#include "capture_doubles.h"
#include "gui/main_form_fixture.h"
#include "sources/video_control_widget.h"

namespace quorvane {
namespace {

using testing::Camera;
using testing::InstalledFakeCameras;

class WebcamTest : public testing::MainFormTest {
protected:
    // Cameras are plugged before the main form is set up so the dialog's driver list, read when it
    // is built, already shows them.
    void SetUp() override {
        cameras.devices.Plug(0, Camera("Desk camera"));
        cameras.devices.Plug(2, Camera("Door camera", 32, 24));
        FakeCamera refusing = Camera("Broken camera");
        refusing.refusesConnect = true;
        cameras.devices.Plug(3, refusing);
        MainFormTest::SetUp();
        VideoForm = new TVideoForm(form.get());
    }
    // Tearing down the main form must also free the dialog, which clears VideoForm and releases
    // every camera source.
    void TearDown() override {
        MainFormTest::TearDown();
        EXPECT_EQ(VideoForm, nullptr);
        EXPECT_EQ(cameras.devices.OpenSources(), 0);
    }

    // The user picks list entry `index`.
    void Choose(int index) {
        // Setting the index alone emits no activated signal, so the test emits it itself as a
        // user's choice would.
        VideoForm->DriversComboBox->setCurrentIndex(index);
        emit VideoForm->DriversComboBox->activated(index);
    }
    TVideo& Video() { return *VideoForm->VideoSource; }
    bool WebcamChecked() { return form->MenuItem("WebcameraMenu")->isChecked(); }

    InstalledFakeCameras cameras;
};

TEST_F(WebcamTest, TheDriverBoxShowsEveryDriverNameWhole) {
    VideoForm->show();
    const QLineEdit& edit = *VideoForm->DriversComboBox->lineEdit();
    // Each item, including the empty slots, must fit in the edit area without being cut.
    for (int index = 0; index < VideoForm->DriversComboBox->count(); ++index) {
        const QString name = VideoForm->DriversComboBox->itemText(index);
        EXPECT_GE(edit.width(), edit.fontMetrics().horizontalAdvance(name)) << name.toStdString();
    }
}

TEST_F(WebcamTest, IsLaidOutAndLoadedAsStored) {
    TVideoForm& dialog = *VideoForm;
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_EQ(dialog.windowTitle(), "Video");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    // The driver box is 145 wide or, for a longer driver name, as wide as
    // the name needs; the buttons follow it and the window makes room.
    const QRect box = dialog.DriversComboBox->geometry();
    EXPECT_EQ(box.topLeft(), QPoint(8, 256));
    EXPECT_GE(box.width(), 145);
    EXPECT_EQ(dialog.SnapshotButton->geometry(), QRect(box.right() + 8, 256, 75, 25));
    EXPECT_EQ(dialog.OkButton->geometry(), QRect(box.right() + 88, 256, 75, 25));
    EXPECT_EQ(dialog.size(), QSize(std::max(320, dialog.OkButton->geometry().right() + 6), 293));
    EXPECT_EQ(dialog.VideoSourceWindow->geometry(), QRect(0, 0, dialog.width(), 240));
    EXPECT_EQ(dialog.SnapshotButton->text(), "&Snapshot");
    EXPECT_EQ(dialog.SnapshotButton->toolTip(), "Snapshot");
    EXPECT_EQ(dialog.OkButton->text(), "&Ok");
    EXPECT_EQ(dialog.OkButton->toolTip(), "OK");
    EXPECT_FALSE(dialog.SnapshotButton->isEnabled());
    EXPECT_TRUE(dialog.DriversComboBox->isEditable());
    // Before any choice the editable box shows placeholder text and no entry is selected.
    EXPECT_EQ(dialog.DriversComboBox->currentText(), "Chose driver");
    EXPECT_EQ(dialog.DriversComboBox->currentIndex(), -1);
    ASSERT_EQ(dialog.DriversComboBox->count(), 10);
    EXPECT_EQ(dialog.DriversComboBox->itemText(0), "Desk camera fake 1.2.3");
    EXPECT_EQ(dialog.DriversComboBox->itemText(1), "");
    EXPECT_EQ(dialog.DriversComboBox->itemText(2), "Door camera fake 1.2.3");
    EXPECT_EQ(Video().DriverIndex(), -1);
    EXPECT_FALSE(Video().DriverOpen());
    EXPECT_TRUE(Video().PreviewScaleToWindow());
    EXPECT_TRUE(Video().PreviewScaleProportional());
    EXPECT_EQ(Video().PreviewRate(), 30);
    EXPECT_EQ(cameras.devices.OpenCount(), 0);
}

TEST_F(WebcamTest, ChoosingACameraPreviewsItScaledIntoTheArea) {
    Choose(0);
    EXPECT_TRUE(services.shown.empty());
    ASSERT_TRUE(Video().VideoPreview());
    EXPECT_TRUE(VideoForm->SnapshotButton->isEnabled());
    const HWND window = Video().CaptureWindow();
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 240);
    // A 320 x 240 preview area at the default rate of 30 gives a 33 millisecond timer.
    EXPECT_EQ(window->PreviewPeriod(), 33);
    // The wait lets several preview ticks run so the window holds a frame before it is grabbed.
    QTest::qWait(120);
    ASSERT_FALSE(window->Frame().Empty());
    const QImage shown = VideoForm->VideoSourceWindow->grab().toImage();
    // The frame's blue is x mod 256: halfway across the area it is about 160.
    EXPECT_NEAR(qBlue(shown.pixel(80, 120)), 160, 3);
    EXPECT_NEAR(qGreen(shown.pixel(80, 120)), 240, 3);
}

TEST_F(WebcamTest, TheSameEntryKeepsThePreviewAndAnotherReplacesIt) {
    Choose(0);
    Choose(0);
    // Choosing the entry already open keeps the camera open without a second opening.
    EXPECT_EQ(cameras.devices.OpenCount(), 1);
    EXPECT_TRUE(Video().VideoPreview());
    Choose(2);
    EXPECT_EQ(cameras.devices.OpenCount(), 2);
    // Choosing slot 2 opens a second camera and releases the first, leaving one source held.
    EXPECT_EQ(cameras.devices.OpenSources(), 1);
    EXPECT_EQ(Video().DriverName(), "Door camera");
    EXPECT_TRUE(Video().VideoPreview());
}

TEST_F(WebcamTest, FailedChoicesShowTheirMessageAndKeepTheSnapshotButton) {
    const struct {
        int entry;
        const char* error;
    } failures[] = {
        {1, "error: No capture driver selected."},
        {3, "error: Can not connect capture driver with capture window."},
        {-1, "error: No capture driver selected."},
    };
    for (const auto& failure : failures) {
        services.shown.clear();
        Choose(failure.entry);
        EXPECT_EQ(services.shown, std::vector<std::string>{failure.error}) << failure.entry;
        EXPECT_FALSE(VideoForm->SnapshotButton->isEnabled());
        EXPECT_FALSE(Video().DriverOpen());
    }
    Choose(0);
    services.shown.clear();
    // A failed change after a working camera closes the old camera but leaves the snapshot button
    // enabled.
    Choose(3);
    EXPECT_EQ(services.shown, std::vector<std::string>{failures[1].error});
    EXPECT_TRUE(VideoForm->SnapshotButton->isEnabled());
    EXPECT_EQ(cameras.devices.OpenSources(), 0);
}

TEST_F(WebcamTest, ASnapshotMakesTheFrameTheDocument) {
    Open(WriteImage("before.bmp", testing::Gradient(20, 10)));
    const std::string fileName = CurrentFileName;
    // Undo is enabled beforehand so the test can check that the snapshot turns it off.
    UpdateUndo();
    SetMenuEnabled(DocumentMenu::UndoMenu, true);
    Choose(0);
    QTest::qWait(50);
    VideoForm->SnapshotButton->click();
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(services.beeps, 1);
    ASSERT_EQ(ImageBitmap.Width(), 640);
    ASSERT_EQ(ImageBitmap.Height(), 480);
    // The preview may have advanced any number of frames during the wait, so the frame number is
    // read back from the low byte of the top-left pixel and the whole picture is compared with
    // that frame.
    const int frameNumber = static_cast<int>(ImageBitmap.Pixel(0, 0) & 0xff);
    EXPECT_TRUE(ImageBitmap.SamePixels(FakeFrame(640, 480, frameNumber)));
    EXPECT_EQ(Selection, (TRect{0, 0, 639, 479}));
    EXPECT_FALSE(Enabled("UndoMenu"));
    EXPECT_TRUE(Enabled("SaveMenu"));
    // The undo bitmap still holds the 20-pixel-wide picture opened before, and the document's file
    // name is unchanged.
    EXPECT_EQ(UndoBitmap.Width(), 20);
    EXPECT_EQ(CurrentFileName, fileName);
    // No exchange file is left behind and the client area takes the frame's 640 x 480 size.
    EXPECT_FALSE(std::filesystem::exists(ExchangeFileName()));
    EXPECT_EQ(ClientSize(), QSize(640, 480));
}

TEST_F(WebcamTest, ASnapshotFromAnUnpluggedCameraReportsTheReadError) {
    Open(WriteImage("before.bmp", testing::Gradient(20, 10)));
    Choose(0);
    cameras.devices.Unplug(0);
    VideoForm->SnapshotButton->click();
    EXPECT_EQ(services.beeps, 0);
    ASSERT_EQ(services.shown.size(), 1u);
    // Only the message's prefix is checked, because the read error's text comes from the failed
    // read.
    EXPECT_EQ(services.shown[0].rfind("error: ", 0), 0u) << services.shown[0];
    EXPECT_EQ(ImageBitmap.Width(), 20);
    EXPECT_FALSE(Video().DriverOpen());
    EXPECT_FALSE(std::filesystem::exists(ExchangeFileName()));
}

TEST_F(WebcamTest, AnUnpluggedCameraEndsThePreviewAndCanBeChosenAgain) {
    Choose(0);
    QTest::qWait(50);
    cameras.devices.Unplug(0);
    QTest::qWait(100);
    EXPECT_FALSE(Video().DriverOpen());
    // An unplug during the preview closes the driver without showing a message.
    EXPECT_TRUE(services.shown.empty());
    Choose(0);
    // Choosing the unplugged slot again fails to connect; once the camera is plugged back in, the
    // same choice previews it.
    EXPECT_EQ(services.shown, std::vector<std::string>{"error: Can not connect capture driver with capture window."});
    cameras.devices.Plug(0, Camera("Desk camera"));
    Choose(0);
    EXPECT_TRUE(Video().VideoPreview());
    EXPECT_EQ(cameras.devices.OpenSources(), 1);
}

TEST_F(WebcamTest, TheMenuCheckMarkFollowsTheDialog) {
    form->MenuItem("WebcameraMenu")->trigger();
    EXPECT_TRUE(VideoForm->isVisible());
    EXPECT_TRUE(WebcamChecked());
    Choose(0);
    VideoForm->OkButton->click();
    EXPECT_TRUE(VideoForm->isHidden());
    EXPECT_FALSE(WebcamChecked());
    EXPECT_TRUE(Video().VideoPreview());
    form->MenuItem("WebcameraMenu")->trigger();
    // Two triggers toggle the dialog off and on again, ending visible and checked.
    form->MenuItem("WebcameraMenu")->trigger();
    EXPECT_TRUE(VideoForm->isVisible());
    EXPECT_TRUE(WebcamChecked());
    VideoForm->close();
    EXPECT_TRUE(VideoForm->isHidden());
    EXPECT_FALSE(WebcamChecked());
    // Hiding and showing the dialog keep the preview running, so the camera was opened only once.
    EXPECT_EQ(cameras.devices.OpenCount(), 1);
}

}  // namespace
}  // namespace quorvane
