// One screen of the thumbnail grid (4 rows of 10 cells) painted offscreen,
// against decoding the same entries alone: what the grid adds on top of the
// library's own decoding when the user scrolls. Also the screen at the
// largest thumbnail size, and the preview of a 256 × 256 sprite zoomed
// 16 times: both must paint within a frame at 60 frames per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "EditorFixtures.h"
#include "app/PreviewCanvas.h"
#include "app/PreviewPane.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailSize.h"
#include "imagelib/LibraryKind.h"

namespace {

constexpr int kScreenCells = 40;

struct TBenchLibrary {
  QTemporaryDir dir;
  std::unique_ptr<qv::TGameImages> library;
};

// A library of kScreenCells sprites from 48 × 48 to 240 × 240 pixels.
TBenchLibrary& Library(qv::TImageType type) {
  static std::map<qv::TImageType, std::unique_ptr<TBenchLibrary>> cache;
  auto& slot = cache[type];
  if (!slot) {
    slot = std::make_unique<TBenchLibrary>();
    const std::string ext = type == qv::TImageType::t_Wzl ? "/bench.wzl" : "/bench.wil";
    const std::string path = slot->dir.path().toStdString() + ext;
    std::unique_ptr<qv::TGameImages> creator = qv::CreateLibraryObject(path, type);
    creator->CreateFile(16, "");
    creator.reset();
    slot->library = qv::test::OpenLibrary(path);
    slot->library->BeginUpdate(-1);
    for (int i = 0; i < kScreenCells; ++i) {
      const int side = 48 + (i % 9) * 24;
      qv::TDIB dib = qv::test::Sprite(side, side, 16, i, 4);
      slot->library->Add(dib, i, -i, type == qv::TImageType::t_Wzl, nullptr);
    }
    slot->library->EndUpdate();
  }
  return *slot;
}

void DecodeOnly(benchmark::State& state, qv::TImageType type) {
  qv::TGameImages& library = *Library(type).library;
  for (auto _ : state) {
    for (int i = 0; i < kScreenCells; ++i)
      benchmark::DoNotOptimize(library.GetBitmap(i));
  }
  state.SetItemsProcessed(state.iterations() * kScreenCells);
}

// One screen of 4 rows of 10 cells of a thumbnail size.
void PaintCells(benchmark::State& state, qv::TImageType type, qv::TThumbnailSize size) {
  qv::TGameImages& library = *Library(type).library;
  const int side = qv::ThumbnailSide(size);
  QImage screen(10 * (side + 1), 4 * (side + 1), QImage::Format_ARGB32);
  QImage cell(side, side, QImage::Format_ARGB32);
  for (auto _ : state) {
    QPainter painter(&screen);
    for (int i = 0; i < kScreenCells; ++i) {
      const QRect rect((i % 10) * (side + 1), (i / 10) * (side + 1), side, side);
      cell.fill(Qt::white);
      qv::TThumbnailDelegate::RenderCell(library, i, cell);
      painter.drawImage(rect.topLeft(), cell);
      qv::TThumbnailDelegate::DrawLabel(painter, rect, i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kScreenCells);
}

void PaintScreen(benchmark::State& state, qv::TImageType type) {
  PaintCells(state, type, qv::TThumbnailSize::Medium);
}

void PaintLargeScreen(benchmark::State& state, qv::TImageType type) {
  PaintCells(state, type, qv::TThumbnailSize::Large);
}

// The preview of a 256 × 256 sprite with transparent pixels zoomed 16
// times in a large pane (1280 × 720) over the checkerboard, in the anchor
// view with its cross-hair and caption: one repaint, as a drag or a frame
// of an animation causes.
void PaintZoomedPreview(benchmark::State& state) {
  qv::TDIB dib = qv::test::Sprite(256, 256, 32, 7, 16);
  const QImage picture = qv::TPreviewPane::ToImage(qv::TGraphic(std::move(dib)), true)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  qv::TPreviewView view;
  view.SetViewport(1280, 720);
  view.SetAnchor(true);
  view.SetSprite(256, 256, {-128, -200});
  view.SetZoom(16);
  qv::TPreviewScene scene;
  scene.View = &view;
  scene.Picture = &picture;
  scene.Background = qv::TPreviewBackground::Checker;
  scene.CrossHair = true;
  scene.Label = QStringLiteral("00012  帧 3/10");
  QImage screen(1280, 720, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&screen);
    qv::TPreviewCanvas::Paint(painter, screen.size(), scene);
  }
}

// The cell pictures alone, without their numbers.
void StretchOnly(benchmark::State& state, qv::TImageType type) {
  qv::TGameImages& library = *Library(type).library;
  QImage cell(80, 80, QImage::Format_ARGB32);
  for (auto _ : state) {
    for (int i = 0; i < kScreenCells; ++i) {
      cell.fill(Qt::white);
      qv::TThumbnailDelegate::RenderCell(library, i, cell);
    }
  }
  state.SetItemsProcessed(state.iterations() * kScreenCells);
}

BENCHMARK_CAPTURE(StretchOnly, wil16, qv::TImageType::t_Wil)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOnly, wil16, qv::TImageType::t_Wil)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintScreen, wil16, qv::TImageType::t_Wil)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOnly, wzlZlib, qv::TImageType::t_Wzl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintScreen, wzlZlib, qv::TImageType::t_Wzl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintLargeScreen, wil16, qv::TImageType::t_Wil)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintLargeScreen, wzlZlib, qv::TImageType::t_Wzl)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintZoomedPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
