// UpdateUndo and the main window's ReDraw on a 24-megapixel image, beside one
// plain copy of the image's bytes. UpdateUndo costs about one pass over the
// pixels; ReDraw, on a 1920 x 1080 screen where the image scrolls, converts
// only the part the window shows, and so does a scroll step (one notch of
// the wheel).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWheelEvent>
#include <cstring>
#include <vector>

#include "app/main_form.h"
#include "bench/photo.h"

namespace {

quorvane::TMainForm& Form() {
    static quorvane::TMainForm* form = [] {
        auto* created = new quorvane::TMainForm;
        created->FormCreate({"quorvane"});
        quorvane::ImageBitmap = quorvane::MakePhoto(quorvane::PhotoWidth, quorvane::PhotoHeight);
        quorvane::SelectAll();
        created->ReDraw();
        return created;
    }();
    return *form;
}

std::string AreaLabel(const quorvane::TMainForm& form) {
    const QSize area = form.ClientArea()->size();
    return std::to_string(area.width()) + " x " + std::to_string(area.height()) + " shown";
}

void CopyOfTheImage(benchmark::State& state) {
    Form();
    std::vector<std::uint8_t> copy(quorvane::ImageBitmap.ByteSize());
    for (auto _ : state) {
        std::memcpy(copy.data(), quorvane::ImageBitmap.Bits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

void UpdateUndo(benchmark::State& state) {
    Form();
    for (auto _ : state) quorvane::UpdateUndo();
}

void ReDraw(benchmark::State& state) {
    quorvane::TMainForm& form = Form();
    for (auto _ : state) form.ReDraw();
    state.SetLabel(AreaLabel(form));
}

// One notch of the wheel, down and up in turn, in the middle of the image.
void ScrollStep(benchmark::State& state) {
    quorvane::TMainForm& form = Form();
    quorvane::PictureView* view = form.View();
    view->ScrollTo({2000, 1500});
    int notch = -120;
    for (auto _ : state) {
        const QPointF place(100, 100);
        QWheelEvent wheel(place, view->mapToGlobal(place), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        notch = -notch;
    }
    state.SetLabel(AreaLabel(form));
}

BENCHMARK(CopyOfTheImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UpdateUndo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt's offscreen platform with one 1920 x 1080 screen.
    const QString screens = QDir::temp().filePath(QString("quorvane-redraw-bench-%1.json").arg(getpid()));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit());
    QApplication application(argc, argv);
    file.remove();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
