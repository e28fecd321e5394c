// The MarmotModelEngine component: its list of models and its one function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/core/marmot_model_engine.h"

namespace marmot {
namespace {

// Checks that calling function 0 updates the registered models in list order and stops at the
// first one that fails. A fake model appends its id to a log owned by the test and returns a
// preset answer, so the log shows both the order and where the run ended. The fixture creates the
// component before a test and releases it afterwards, and the engine is reached only between the
// two.
struct Model final : IMarmotModel {
    Model(std::vector<int>& log, int id, bool answer = true) : log(log), id(id), answer(answer) {}
    bool Update() override
    {
        log.push_back(id);
        return answer;
    }
    std::vector<int>& log;
    int id;
    bool answer;
};

class MarmotModelEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kMarmotModelEngineComponent.create(ComponentContext{})); }
    void TearDown() override { kMarmotModelEngineComponent.release(); }

    std::intptr_t Call(std::uint32_t number, bool served = true)
    {
        // 77 is neither answer of the update function, so a refused number that leaves the result
        // alone can be told from one that writes 0 or 1.
        std::intptr_t result = 77;
        EXPECT_EQ(CallMarmotModelEngineFunction(number, nullptr, &result), served) << number;
        return result;
    }
    CMarmotModelEngine& Engine() { return *GetMarmotModelEngineComponent(); }
};

TEST_F(MarmotModelEngineTest, UpdatesInOrderUntilAModelFails)
{
    EXPECT_EQ(Call(0), 1) << "no model";
    std::vector<int> log;
    Model a(log, 1), b(log, 2), c(log, 3);
    Engine().AddModel(&a);
    Engine().AddModel(&b);
    Engine().AddModel(&c);
    EXPECT_EQ(Call(0), 1);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    b.answer = false;
    log.clear();
    EXPECT_EQ(Call(0), 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(MarmotModelEngineTest, ModelsAreRegisteredOnceAtTheEnd)
{
    std::vector<int> log;
    Model a(log, 1), b(log, 2), stranger(log, 3);
    EXPECT_TRUE(Engine().AddModel(&a));
    EXPECT_TRUE(Engine().AddModel(&b));
    // Adding a model that is already listed succeeds and moves it to the end: {a, b} becomes {b,
    // a}, not {a, b, a}.
    EXPECT_TRUE(Engine().AddModel(&a));
    EXPECT_EQ(Engine().Models(), (std::vector<IMarmotModel*>{&b, &a}));
    EXPECT_FALSE(Engine().RemoveModel(&stranger));
    EXPECT_EQ(Engine().Models().size(), 2u);
    EXPECT_TRUE(Engine().RemoveModel(&b));
    EXPECT_EQ(Engine().Models(), (std::vector<IMarmotModel*>{&a}));
}

TEST_F(MarmotModelEngineTest, OnlyFunctionZeroIsServed)
{
    for (std::uint32_t n : {1u, 2u, 0xFFFFFFFFu})
        EXPECT_EQ(Call(n, false), 77);
    EXPECT_EQ(MarmotModelEngineDeclaration(), "library MarmotModelEngine\n  function bool Update\nend\n");
}

} // namespace
} // namespace marmot
