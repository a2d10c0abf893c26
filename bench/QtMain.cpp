#include "Faces/Kit/Fonts.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

// The main of every bench that draws: an offscreen application with the
// bundled fonts and a fixed locale, so figures compare between machines.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::registerAll();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
