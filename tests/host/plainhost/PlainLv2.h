#pragma once
// The built LV2 plug-in hosted through its C interface alone, on the program's one thread, with
// the features it requires (URID map, options with the block length, bounded block length).
#include <memory>
#include <string>

namespace plainhost
{
class Lv2Host
{
public:
    explicit Lv2Host (const std::string& binary);   // the .so inside the bundle; see ok()
    ~Lv2Host();

    bool ok() const { return why.empty(); }
    const std::string& failure() const { return why; }

    bool createInstance();   // instantiated, ports connected, activated
    // A held note for the given 512-sample blocks at 48 kHz: the output's peak.
    float play (int blocks);
    void destroyInstance();

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
    std::string why;
};
} // namespace plainhost
