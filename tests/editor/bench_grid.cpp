// One screen of the thumbnail grid (4 rows of 10 cells) painted offscreen,
// against decoding the same entries alone: what the grid adds on top of the
// library's own decoding when the user scrolls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

#include "EditorFixtures.h"
#include "app/ThumbnailDelegate.h"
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
    std::unique_ptr<qv::TGameImages> creator = std::make_unique<qv::TGameImages>(path, type);
    creator->CreateFile(16, "");
    creator.reset();
    slot->library = qv::testing::OpenLibrary(path);
    slot->library->BeginUpdate(-1);
    for (int i = 0; i < kScreenCells; ++i) {
      const int side = 48 + (i % 9) * 24;
      qv::TDIB dib = qv::testing::Sprite(side, side, 16, i, 4);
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

void PaintScreen(benchmark::State& state, qv::TImageType type) {
  qv::TGameImages& library = *Library(type).library;
  QImage screen(10 * 81, 4 * 81, QImage::Format_ARGB32);
  QImage cell(80, 80, QImage::Format_ARGB32);
  for (auto _ : state) {
    QPainter painter(&screen);
    for (int i = 0; i < kScreenCells; ++i) {
      const QRect rect((i % 10) * 81, (i / 10) * 81, 80, 80);
      cell.fill(Qt::white);
      qv::TThumbnailDelegate::RenderCell(library, i, cell);
      painter.drawImage(rect.topLeft(), cell);
      qv::TThumbnailDelegate::DrawLabel(painter, rect, i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kScreenCells);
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
