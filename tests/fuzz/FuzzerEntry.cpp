// libFuzzer's entry points for one target, chosen by RIDGEL_FUZZ_TARGET when it is built.
#include "FuzzTargets.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
#if RIDGEL_FUZZ_NEEDS_GUI
    // Painting text needs a GUI application; it lives as long as the process. It gets its
    // own arguments, so it never takes libFuzzer's.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ridgel-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string failure = ridgel::fuzz::RIDGEL_FUZZ_TARGET(ridgel::fuzz::Input(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "ridgel fuzz check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
