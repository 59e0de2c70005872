// SPDX-License-Identifier: MIT
// The shared internals of src/internal.h, seen from inside: whether a
// locale classifies ASCII as the C locale does, the test that lets the
// block roads (which know only the C locale's classes) judge a text.  A
// wrong answer there is invisible in every real locale but one that differs
// from the C locale exactly where the answer is wrong, so the test gives
// the function classification tables that differ from the C locale's in one
// bit at a time.
#include <ctype.h>
#include <locale.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks.h"
#include "internal.h"
#include "support.h"

namespace {

// The calling thread's classification table replaced by a copy of the C
// locale's, for the life of the object (glibc's table is indexed from -128
// to 255; the thread's pointer is to entry 0).
class fake_table {
public:
    fake_table()
    {
        c_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        previous_locale_ = uselocale(c_);
        const unsigned short *c_table = *__ctype_b_loc();
        entries_.assign(c_table - 128, c_table + 256);
        previous_ = *__ctype_b_loc();
        *__ctype_b_loc() = entries_.data() + 128;
    }
    ~fake_table()
    {
        *__ctype_b_loc() = previous_;
        uselocale(previous_locale_);
        freelocale(c_);
    }
    fake_table(const fake_table &) = delete;
    fake_table &operator=(const fake_table &) = delete;

    void flip(unsigned byte, int bits) { entries_[128 + byte] = static_cast<unsigned short>(entries_[128 + byte] ^ bits); }

private:
    locale_t c_;
    locale_t previous_locale_;
    const unsigned short *previous_;
    std::vector<unsigned short> entries_;
};

bool as_c_locale(int mask) { return probo::locale_classes().ascii_as_in_c_locale(mask); }

// A byte set has a place for every byte value, the first and the last too
// (a constant expression may not reach past an array, so a set one place
// short does not compile).
constexpr probo::byte_set ends{"\x01\xff"};
static_assert(ends.contains(0x01) && ends.contains(0xff) && !ends.contains(0xfe) && !ends.contains(0x00) &&
                  !ends.contains(0x02),
              "a byte set holds exactly its bytes");

TEST(AsciiAsInCLocale, HoldsInTheCLocaleAndForEveryBitOutsideTheMask)
{
    {
        fake_table t;
        EXPECT_TRUE(as_c_locale(_ISalnum | _ISxdigit));
        EXPECT_TRUE(as_c_locale(_ISalnum));
    }
    // Bits of classes the mask leaves out, and bytes past ASCII, change
    // nothing.
    for (unsigned c = 0; c < 256; ++c)
        for (int other : {_ISpunct, _ISalpha, _ISspace, _IScntrl, _ISupper}) {
            fake_table t;
            t.flip(c, other);
            EXPECT_TRUE(as_c_locale(_ISalnum)) << "byte " << c << ", bits " << other;
        }
    for (unsigned c = 0x80; c < 256; ++c)
        for (int in_mask : {_ISalnum, _ISxdigit}) {
            fake_table t;
            t.flip(c, in_mask);
            EXPECT_TRUE(as_c_locale(_ISalnum | _ISxdigit)) << "byte " << c << ", bits " << in_mask;
        }
}

// Every ASCII byte, the NUL and DEL included, gained or lost as a letter,
// digit or hexadecimal digit.
TEST(AsciiAsInCLocale, FailsForEveryAsciiBitOfTheMaskThatDiffers)
{
    for (unsigned c = 0; c < 0x80; ++c) {
        {
            fake_table t;
            t.flip(c, _ISalnum);
            EXPECT_FALSE(as_c_locale(_ISalnum)) << "alnum of byte " << c;
            EXPECT_FALSE(as_c_locale(_ISalnum | _ISxdigit)) << "alnum of byte " << c;
        }
        {
            fake_table t;
            t.flip(c, _ISxdigit);
            EXPECT_TRUE(as_c_locale(_ISalnum)) << "xdigit of byte " << c;
            EXPECT_FALSE(as_c_locale(_ISalnum | _ISxdigit)) << "xdigit of byte " << c;
        }
    }
}

// The user-name road knows the C locale's lower-case letters and digits:
// every ASCII byte gained or lost as either counts.
TEST(AsciiAsInCLocale, FailsForEveryAsciiLowerOrDigitBitThatDiffers)
{
    constexpr int user_name = _ISlower | _ISdigit;
    {
        fake_table t;
        EXPECT_TRUE(as_c_locale(user_name));
    }
    for (unsigned c = 0; c < 0x80; ++c)
        for (int bit : {_ISlower, _ISdigit}) {
            fake_table t;
            t.flip(c, bit);
            EXPECT_FALSE(as_c_locale(user_name)) << "byte " << c << ", bits " << bit;
            EXPECT_TRUE(as_c_locale(_ISalnum | _ISxdigit)) << "byte " << c << ", bits " << bit;
        }
}

// The authority check also screens white space and control bytes by the
// C locale's classes: every ASCII byte gained or lost as either counts.
TEST(AsciiAsInCLocale, FailsForEveryAsciiSpaceOrControlBitThatDiffers)
{
    constexpr int screen = _ISalnum | _ISspace | _IScntrl;
    {
        fake_table t;
        EXPECT_TRUE(as_c_locale(screen));
    }
    for (unsigned c = 0; c < 0x80; ++c)
        for (int bit : {_ISspace, _IScntrl}) {
            fake_table t;
            t.flip(c, bit);
            EXPECT_FALSE(as_c_locale(screen)) << "byte " << c << ", bits " << bit;
            EXPECT_TRUE(as_c_locale(_ISalnum | _ISxdigit)) << "byte " << c << ", bits " << bit;
        }
}

// The real locales: those glibc ships classify ASCII as the C locale does;
// the made-up ones do not.
TEST(AsciiAsInCLocale, FollowsTheRealLocales)
{
    struct row {
        const char *locale;
        bool alnum_as_c;
        bool alnum_xdigit_as_c;
    };
    for (const row &r : {row{"C", true, true}, row{probo_test::latin1_name, true, true}, row{probo_test::cp1251_name, true, true},
                         row{probo_test::hyphen_name, false, false}, row{probo_test::marks_name, false, false},
                         row{probo_test::noq_name, false, false}}) {
        probo_test::thread_locale l(r.locale);
        if (!l.ok()) {
            EXPECT_FALSE(probo_test::locale_built(r.locale)) << r.locale << " was built but cannot be loaded";
            continue;
        }
        EXPECT_EQ(as_c_locale(_ISalnum), r.alnum_as_c) << r.locale;
        EXPECT_EQ(as_c_locale(_ISalnum | _ISxdigit), r.alnum_xdigit_as_c) << r.locale;
    }
}

// The checked build stops on a count of the bits of a mask of zero, which
// the shipped build leaves to the processor; a mask with a bit is counted
// from either end.
TEST(BitCounts, CountAndStopOnAMaskOfZeroWhereChecked)
{
    EXPECT_EQ(probo::lowest(1u << 31), 31u);
    EXPECT_EQ(probo::lowest(0x30u), 4u);
    EXPECT_EQ(probo::lowest64(uint64_t{1} << 63), 63u);
    EXPECT_EQ(probo::lowest64(uint64_t{0x30} << 32), 36u);
    EXPECT_EQ(probo::highest64(1), 0u);
    EXPECT_EQ(probo::highest64(~uint64_t{0}), 63u);
    EXPECT_EQ(probo::highest64(uint64_t{0x30} << 32), 37u);
#if PROBO_CHECKED
    static volatile uint64_t zero = 0;
    EXPECT_DEATH(probo::lowest(static_cast<uint32_t>(zero)), "");
    EXPECT_DEATH(probo::lowest64(zero), "");
    EXPECT_DEATH(probo::highest64(zero), "");
#endif
}

}  // namespace
