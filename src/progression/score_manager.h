#pragma once
// The wallet. This holds the balances the run reads; loading, saving, banking a run and the
// counter panel come with the wallet itself.
#include "platform/scene.h"

namespace lm {

class ScoreManager : public Component {
public:
    float totalCoinCountSG() const { return totalCoinCount_; }
    void totalCoinCountSG(float v) { totalCoinCount_ = v; }
    float totalGemCountSG() const { return totalGemCount_; }
    void totalGemCountSG(float v) { totalGemCount_ = v; }

    const char* typeName() const override { return "ScoreManager"; }
    void fields(Fields& f) override {
        f("totalCoinCountSG", totalCoinCount_);
        f("totalGemCountSG", totalGemCount_);
    }

private:
    float totalCoinCount_ = 0;
    float totalGemCount_ = 0;
};

}  // namespace lm
