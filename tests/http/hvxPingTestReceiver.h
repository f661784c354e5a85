#pragma once

// Records what a PingProcessor tells its receiver.

#include <cstddef>
#include <string>
#include <vector>

#include "PingProcessor.h"

namespace hvx::test {

struct PingRecorder : IPingReceiver {
    std::vector<std::string> addresses;
    std::vector<float> milliseconds;
    std::vector<float> ttls;
    int failures = 0;

    void OnPingReply(const std::string& address, float ms, float ttl) override
    {
        addresses.push_back(address);
        milliseconds.push_back(ms);
        ttls.push_back(ttl);
    }
    void OnPingFailed() override { ++failures; }
    size_t Calls() const { return addresses.size() + static_cast<size_t>(failures); }
};

}  // namespace hvx::test
