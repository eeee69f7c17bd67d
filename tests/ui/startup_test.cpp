// The show state the program starts its window in. On Windows it comes in
// the start-up information the starting program hands over, so the test
// starts itself again with each show state and asks the new process what it
// read; elsewhere there is none.

#include "ui/startup.h"

#include <QApplication>
#include <QTest>

#include <cstring>

#ifdef _WIN32
#  include <windows.h>

#  include <string>
#endif

namespace {

// Given last on the command line, the process only reports its show state.
constexpr const char* kReportOption = "--report-startup-show-state";

#ifdef _WIN32
// Starts this executable again with the given start-up information; the
// state it read, or -1 when it could not be run.
int StateReadByChild(bool useShowWindow, WORD showWindow)
{
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        return -1;
    // The suite's name first, for the executable that holds every suite.
    std::wstring command = L"\"" + std::wstring(self) + L"\" startup_test --report-startup-show-state";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    if (useShowWindow) {
        info.dwFlags = STARTF_USESHOWWINDOW;
        info.wShowWindow = showWindow;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &info,
                        &process))
        return -1;
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
#endif

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void showStateFromStartupInformation_data();
    void showStateFromStartupInformation();
};

void StartupTest::showStateFromStartupInformation_data()
{
    QTest::addColumn<bool>("useShowWindow");
    QTest::addColumn<int>("showWindow");
    QTest::addColumn<int>("state");
    // Only maximised and minimised-without-activation change the start.
    QTest::newRow("none given") << false << 3 << int(Qt::WindowNoState);
    QTest::newRow("SW_SHOWMAXIMIZED") << true << 3 << int(Qt::WindowMaximized);
    QTest::newRow("SW_SHOWMINNOACTIVE") << true << 7 << int(Qt::WindowMinimized);
    QTest::newRow("SW_SHOWNORMAL") << true << 1 << int(Qt::WindowNoState);
    QTest::newRow("SW_SHOWMINIMIZED") << true << 2 << int(Qt::WindowNoState);
    QTest::newRow("SW_HIDE") << true << 0 << int(Qt::WindowNoState);
}

void StartupTest::showStateFromStartupInformation()
{
    QFETCH(bool, useShowWindow);
    QFETCH(int, showWindow);
    QFETCH(int, state);
#ifdef _WIN32
    QCOMPARE(StateReadByChild(useShowWindow, static_cast<WORD>(showWindow)), state);
#else
    // No start-up information elsewhere: always the normal start.
    static_cast<void>(useShowWindow);
    static_cast<void>(showWindow);
    static_cast<void>(state);
    QCOMPARE(qv::StartupShowState(), Qt::WindowNoState);
#endif
}

int main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[argc - 1], kReportOption) == 0)
        return static_cast<int>(qv::StartupShowState());
    QApplication application(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
