// Start-up of the main window with the built-in service (no service named in the
// settings) against without it (both services named). Run: build/bin/bench_startup
#include "settings/settingsfile.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void writeSettings(const QByteArray& content)
{
    QDir().mkpath(SettingsDirPath());
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the settings file");
    file.write(content);
}

void startUp(benchmark::State& state, const QByteArray& settings)
{
    writeSettings(settings);
    for (auto _ : state) {
        TFrm_Main window;
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}

void BM_StartUpWithBuiltInService(benchmark::State& state)
{
    startUp(state, "[Services]\n");
}
BENCHMARK(BM_StartUpWithBuiltInService)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUpWithNamedServices(benchmark::State& state)
{
    startUp(state, "[Services]\nJsonServiceHost=127.0.0.1:9\nWebFormHost=127.0.0.1:9\n");
}
BENCHMARK(BM_StartUpWithNamedServices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own settings stay untouched.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
