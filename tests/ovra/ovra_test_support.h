// Helpers of the overview-lens tests: owned contexts, field-by-field
// comparison and the text a default context is saved as.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "files/paths.h"
#include "ovra/config.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test {

// Lets a unique_ptr own a context that has to go back through the library's own delete function
// instead of plain delete.
struct OvraDeleter {
    void operator()(vantro_ovra_context *c) const { vantro_ovra_context_delete(c); }
};
using OvraContext = std::unique_ptr<vantro_ovra_context, OvraDeleter>;

inline vantro_ovra_context ovra_defaults()
{
    // Zeroed first, so a field that the defaults might leave alone still has a fixed value when
    // contexts are compared.
    vantro_ovra_context c{};
    set_context_to_default(&c);
    return c;
}

template <class Record>
void expect_same_field(const Record &a, const Record &b, const files::KeyField<Record> &k, const char *group)
{
    if (k.is_int())
        EXPECT_EQ(a.*k.whole, b.*k.whole) << group << " " << k.key;
    else
        EXPECT_EQ(a.*k.real, b.*k.real) << group << " " << k.key;
}

inline void expect_same_compensator(const ovra_compensator &a, const ovra_compensator &b, const char *name)
{
    for (const files::KeyField<ovra_compensator> &k : ovra::compensator_keys)
        expect_same_field(a, b, k, name);
}

// Every field, exactly (padding aside): the file's through the key tables,
// so that a key added there is compared too, then the two kept only in
// memory.
inline void expect_same(const vantro_ovra_context &a, const vantro_ovra_context &b)
{
    for (const ovra::OverviewKey &k : ovra::overview_keys)
        expect_same_field(a, b, k.field, k.group);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.mirror, b.mirror);
    for (const ovra::CompensatorSlot &slot : ovra::compensators)
        expect_same_compensator(a.*slot.field, b.*slot.field, slot.group);
}

// The 33 lines a default context is saved as: the one copy of the file's
// bytes the tests hold (default.conf beside this header), written out by
// hand, never by the library.
inline const std::string default_file_text = read_file(VANTRO_OVRA_DEFAULT_FILE);

// Starts every test with an empty configuration directory and no messages.
class OvraFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Also clears what an aborted run left behind. A derived SetUp must call this one before
        // it writes files, or they are deleted here.
        remove_tree(root());
        make_dirs(paths::config_dir);
        clear_syslog();
    }
    void TearDown() override { remove_tree(root()); }

    static std::string conf() { return paths::ovra_config; }
    static std::string backup() { return paths::ovra_backup; }
    // Must match the name the save uses, or checks that the file is gone would prove nothing; the
    // failed rename, which expects it to exist, confirms the name.
    static std::string temp() { return conf() + ".tmp"; }
};

}  // namespace vantro::test
