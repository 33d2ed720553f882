// Test entry for code that needs a Qt application object: one QApplication on
// the main thread for the whole run, headless unless the caller chose a platform.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    int result = RUN_ALL_TESTS();
    // Windows destroyed by the last test's fixture hand their widgets to a
    // zero-time timer: let it run before the application goes.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
