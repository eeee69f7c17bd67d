#include "settings_sandbox.h"

#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#  include <windows.h>
#endif

namespace qv::test {

std::string SettingsSandbox::CurrentTestName(const char* suite)
{
    std::string name = std::string(suite) + "." + QTest::currentTestFunction();
    if (const char* tag = QTest::currentDataTag(); tag != nullptr && *tag != '\0')
        name += std::string(".") + tag;
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '_'; // a key name or file name of its own, never a path
    return name;
}

#ifdef _WIN32

SettingsSandbox::SettingsSandbox(const std::string& name)
{
    // The real HKEY_CURRENT_USER again, in case an earlier sandbox is in force.
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    const std::string path = "SOFTWARE\\QuorvaneTests\\" + name;
    ::RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
        ::RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make the registry key " + path);
    key_ = key;
}

SettingsSandbox::~SettingsSandbox()
{
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegCloseKey(static_cast<HKEY>(key_));
}

#else

namespace {

// Where QSettings keeps the user's files when nobody said otherwise.
QString DefaultUserFolder()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
        return QString::fromLocal8Bit(config);
    return QString::fromLocal8Bit(std::getenv("HOME")) + QStringLiteral("/.config");
}

void SetQtUserFolder(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace

SettingsSandbox::SettingsSandbox(const std::string&)
{
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        savedConfigHome_ = old;
    ::setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    // Qt reads XDG_CONFIG_HOME once per process; it is told here instead.
    SetQtUserFolder(QString::fromStdString(dir_.Path().string()));
}

SettingsSandbox::~SettingsSandbox()
{
    if (savedConfigHome_)
        ::setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    SetQtUserFolder(DefaultUserFolder());
}

#endif

} // namespace qv::test
