// Runs the built program as a user's shell would, without a display: arguments, a text
// on standard input, an environment of the test's choice; collects what it prints and
// its exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace cli_test {

struct Result {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

inline std::string readAll(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// The environment without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are
// dropped, `extra` ("NAME=value") added.
inline std::vector<std::string> environmentWithoutDisplay(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool drop = false;
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
            if (v.rfind(name, 0) == 0) drop = true;
        for (const std::string& x : extra)
            if (v.substr(0, v.find('=') + 1) == x.substr(0, x.find('=') + 1)) drop = true;
        if (!drop) env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input = "",
                  const std::vector<std::string>& env = environmentWithoutDisplay()) {
    testing_support::TempFolder tmp;
    const std::string in = (tmp.path() / "in").string(), out = (tmp.path() / "out").string(),
                      err = (tmp.path() / "err").string();
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Result r;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
        int st = 0;
        while (waitpid(pid, &st, 0) < 0) {
        }
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

// The program under test, named by the build.
inline std::string program() {
    const char* p = std::getenv("VELMORA_PROGRAM");
    return p ? p : "velmora";
}

}  // namespace cli_test
