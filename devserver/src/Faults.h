#pragma once

#include <mutex>
#include <string>

// Faults the tests can switch on in a running devserver: delay the answers
// of the command channel, or drop them (a broken transfer or an HTTP error).
// Each applies to one command code or to every command ("" or "*"), for a
// number of answers or until cleared (count 0).
namespace devsrv {

enum class DropMode { None, Close, Error };

struct FaultAction {
    int delayMs = 0;
    DropMode drop = DropMode::None;
};

class Faults {
public:
    void setDelay(int ms, const std::string &code, int count);
    void setDrop(DropMode mode, const std::string &code, int count);
    void clear();

    // What to do with the next answer of `code`; counts one use.
    FaultAction take(const std::string &code);

private:
    struct Rule {
        bool active = false;
        std::string code;
        int remaining = 0; // 0: until cleared
        bool matches(const std::string &c) const
        {
            return active && (code.empty() || code == "*" || code == c);
        }
        void use()
        {
            if (remaining > 0 && --remaining == 0)
                active = false;
        }
    };

    std::mutex m_mutex;
    Rule m_delay;
    int m_delayMs = 0;
    Rule m_drop;
    DropMode m_dropMode = DropMode::None;
};

} // namespace devsrv
