/*
 * Runs cmake --install on the build tree through a shell that first changes folder and umask, so
 * the test process keeps its own.
 */
#include "install_tree.h"

#include "facts.h"

// The word sh fills $0, so FOLDER is $1 and UMASK $2, and shift 2 leaves just the cmake command; a
// failed cd or umask stops it before anything is installed.
Result installTree(const std::string& folder, const std::string& root, const std::vector<std::string>& prefixOption,
    const std::string& umask)
{
    // The component's own manifest leaves install_manifest.txt, a real
    // install's, alone.
    std::vector<std::string> arguments = { "-c", R"(cd "$1" && { [ -z "$2" ] || umask "$2"; } && shift 2 && exec "$@")",
        "sh", folder, umask, facts::cmake, "--install", facts::buildDir };
    arguments.insert(arguments.end(), prefixOption.begin(), prefixOption.end());
    arguments.insert(arguments.end(), { "--component", "Unspecified" });
    Launch launch = toolLaunch(facts::sh, arguments);
    launch.environment.push_back("DESTDIR=" + root);
    return run(launch);
}
