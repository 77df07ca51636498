// The sample model's string library holds every text of the constraint messages, and no text
// names an insert that its message does not give.

#include "framework/description/CResourceHandler.h"
#include "framework/description/testhelpers/test_models.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The highest insert number a text names ("%1" to "%99"), 0 for none; -1 when it holds a '%'
// form other than an insert, "%%" or "%n".
int HighestInsert(const std::u16string& text)
{
    int highest = 0;
    // At the top of each pass i stands on a '%', and the body moves it past the whole form before
    // the next search. "%1 of %2%%" gives 2.
    for (size_t i = text.find(u'%'); i != std::u16string::npos; i = text.find(u'%', i)) {
        // A '%' that ends the text has no form to belong to.
        if (++i >= text.size()) return -1;
        // Both characters are skipped, so the second '%' of "%%" is not taken for the start of
        // another form.
        if (text[i] == u'%' || text[i] == u'n') {
            ++i;
            continue;
        }
        if (text[i] < u'1' || text[i] > u'9') return -1;
        int n = text[i++] - u'0';
        // At most two digits are read: "%12" gives 12, and "%123" gives 12 with the 3 left as
        // plain text.
        if (i < text.size() && text[i] >= u'0' && text[i] <= u'9') n = n * 10 + (text[i++] - u'0');
        highest = std::max(highest, n);
    }
    return highest;
}

TEST(SampleModelTextsTest, EveryMessageTextIsThereWithTheInsertsItIsGiven)
{
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
    // The handler is given the folder with its closing backslash.
    Zqpf::CResourceHandler handler(PlvWindowsPath(folder) + u"\\");
    // Captions and texts shown without inserts (0), and texts with the number of inserts their
    // messages give.
    struct Row
    {
        UINT id;
        int inserts;
    } rows[] = {
        {4011, 0},  {4012, 2}, {4013, 0}, {4014, 2}, {4015, 0}, {4016, 0}, {4017, 4}, {4018, 0}, {4019, 2},
        {4020, 0},  {4021, 2}, {4022, 0}, {4023, 1}, {4024, 0}, {4025, 3}, {4026, 0}, {4027, 3}, {4028, 0},
        {4029, 0},  {4030, 0}, {4031, 3}, {4032, 0}, {4033, 0}, {4034, 0}, {4035, 0}, {4036, 0}, {4037, 0},
        {4038, 0},  {4039, 2}, {4040, 0}, {4041, 0}, {4042, 0}, {4043, 0}, {4044, 0}, {4045, 0}, {4046, 0},
        {4047, 0},  {4048, 0}, {4061, 0}, {4062, 0}, {4063, 0}, {4064, 0}, {4065, 0}, {4066, 0}, {4067, 0}, {4068, 3}, {4069, 0}, {4070, 4}, {4071, 0},
        {4072, 0},  {4073, 0}, {4074, 0}, {4075, 0}, {4076, 1}, {4077, 0}, {4078, 1}, {4079, 0}, {4080, 1}, {4081, 0}, {4082, 1},
        {4095, 0},  {4096, 2}, {4097, 0}, {4098, 1}, {4099, 0}, {4105, 2}, {4106, 2}, {4107, 0}, {4108, 0},
        {4109, 0},  {4110, 0}, {4113, 0}, {4114, 0}, {4119, 0}, {4120, 0}, {4125, 0}, {4126, 3}, {4127, 0},
        {4128, 0},  {4129, 0}, {4132, 2}, {4133, 0}, {4134, 2}, {4135, 0}, {4136, 0}, {4137, 0}, {4138, 0},
        {4139, 0},  {4140, 2}, {4141, 1}, {4142, 0}, {4143, 2}, {4144, 0}, {4145, 0}, {4146, 0}, {4147, 2},
        {4148, 0},  {4149, 0}, {4150, 0}, {4151, 0}, {4152, 0}, {4153, 0}, {4154, 0}, {4155, 0}, {4156, 0},
        {4157, 0},  {4158, 0}, {4159, 0}, {4160, 0}, {4161, 0}, {4162, 0}, {4163, 0}, {4164, 0}, {4165, 0},
        {4180, 0},  {4181, 0},  {4166, 0},  {4167, 0}, {4168, 0}, {4169, 0}, {4170, 0}, {4171, 0}, {4172, 0}, {4173, 3}, {23084, 0},
        {23085, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::u16string text;
        // A text that cannot be loaded ends the test at once; the softer checks below let the
        // remaining rows run. The trace names the id.
        ASSERT_TRUE(handler.LoadString(u"AURSTR.DLL", row.id, text));
        EXPECT_FALSE(text.empty());
        const int highest = HighestInsert(text);
        if (row.inserts == 0) {
            // Stricter than a highest insert of 0: "%%" and "%n" would pass that, but in a text
            // shown unformatted they would appear literally.
            EXPECT_EQ(text.find(u'%'), std::u16string::npos) << "shown as it stands";
        } else {
            // A text must use some insert but need not use them all. With 4 given, a highest of 2
            // passes and 5 fails; the -1 of a malformed text fails here.
            EXPECT_GE(highest, 1);
            EXPECT_LE(highest, row.inserts);
        }
    }
}

} // namespace
