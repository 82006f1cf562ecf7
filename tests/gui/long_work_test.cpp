// Commands whose work runs off the user-interface thread: no window while
// the work ends within the delay, the progress window after it, and Cancel
// leaves the document and Undo exactly as they were before the command.
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "app/long_work.h"
#include "filters/kernels/row_pool.h"
#include "main_form_fixture.h"
#include "progress_window.h"

namespace quorvane::testing {
namespace {

// The names of the windows shown.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
            names.push_back(object->objectName());
        return false;
    }
};

Bitmap Copy(const Bitmap& bitmap) {
    Bitmap copy;
    copy.Assign(bitmap);
    return copy;
}

class LongWorkTest : public MainFormTest {
protected:
    void TearDown() override {
        SetProgressWindowDelay(std::chrono::milliseconds(500));
        MainFormTest::TearDown();
    }
    ShownWindows shown;
};

TEST_F(LongWorkTest, WorkWithinTheDelayShowsNoWindow) {
    SetProgressWindowDelay(std::chrono::hours(1));
    Open(WriteImage("a.bmp", Gradient(40, 30)));
    form->MenuItem("InvertAllmenu")->trigger();
    EXPECT_EQ(ImageBitmap.Pixel(3, 2), RGB(252, 253, 255 - 5));
    EXPECT_TRUE(UndoBitmap.SamePixels(Gradient(40, 30)));
    EXPECT_FALSE(shown.names.contains("ProgressForm"));
    EXPECT_TRUE(services.shown.empty());
}

TEST_F(LongWorkTest, CancelStopsTheWorkAndPutsBackTheDocumentAndUndo) {
    SetProgressWindowDelay(std::chrono::milliseconds(0));
    Open(WriteImage("b.bmp", Gradient(64, 48)));
    form->show();
    form->MenuItem("InvertAllmenu")->trigger();  // Undo now holds the opened image
    Selection = TRect{5, 6, 40, 30};
    form->ReDraw();
    const Bitmap image = Copy(ImageBitmap);
    const Bitmap undo = Copy(UndoBitmap);

    std::thread::id workThread;
    int passes = 0;
    WhenProgressWindowShows([&](TProgressForm& window) {
        EXPECT_EQ(window.windowTitle(), "Quorvane");
        EXPECT_EQ(window.WorkLabel->text(), "Deform > Something long");
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Centred over the main window, give or take a window frame.
        EXPECT_LE((window.frameGeometry().center() - form->frameGeometry().center()).manhattanLength(), 6);
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    });
    UpdateUndo();
    const bool ended = RunLongWork(form.get(), "Deform > Something long", [&] {
        workThread = std::this_thread::get_id();
        ImageBitmap.SetSize(10, 10);  // a transform under way
        Selection = TRect{0, 0, 9, 9};
        for (;; ++passes) ForRowBlocks(1, 1, [](int, int) { std::this_thread::yield(); });
    });

    EXPECT_FALSE(ended);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_GT(passes, 0);
    EXPECT_EQ(VisibleProgressForm(), nullptr);
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
    EXPECT_TRUE(UndoBitmap.SamePixels(undo));
    EXPECT_TRUE(Enabled("UndoMenu"));
    EXPECT_EQ(Selection, (TRect{5, 6, 40, 30}));
    EXPECT_EQ(services.busyDepth, 0);
    EXPECT_TRUE(services.shown.empty());
}

// An error of the work ends the command as it always did: shown by the
// command's guard, the snapshot kept, what the work finished kept.
TEST_F(LongWorkTest, AnErrorOfTheWorkReachesTheCommandsGuard) {
    SetProgressWindowDelay(std::chrono::milliseconds(0));
    Open(WriteImage("c.bmp", Gradient(8, 8)));
    UpdateUndo();
    const bool finished = RunGuarded([this] {
        RunLongWork(form.get(), "Filters > Failing", [] {
            ImageBitmap.SetPixel(0, 0, RGB(1, 2, 3));
            throw std::runtime_error("Floating point overflow");
        });
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(services.shown, std::vector<std::string>{"error: Floating point overflow."});
    EXPECT_EQ(ImageBitmap.Pixel(0, 0), RGB(1, 2, 3));
    EXPECT_TRUE(UndoBitmap.SamePixels(Gradient(8, 8)));
    EXPECT_EQ(services.busyDepth, 0);
}

}  // namespace
}  // namespace quorvane::testing
