#include "search/final_score.h"

#include <cmath>

namespace kerv {
namespace {

// The two constants of the formula are single-precision values; they are
// widened, not re-read as doubles, where they meet double arithmetic.
constexpr float kBaseProximity = 1.7f;
constexpr float kBaseFactor = 1.3f;

}  // namespace

float ProximityFactor(const SearchEngine& engine) {
  int32_t weight = engine.settings.WeightProximity;
  if (weight == 0) return kBaseProximity;
  return static_cast<float>(static_cast<double>(weight) / 10.0 +
                            static_cast<double>(kBaseProximity));
}

uint32_t FinalScore(const PageHit& hit, float proximity) {
  uint32_t t = hit.termsMatched;
  float f = static_cast<float>(static_cast<double>(hit.flags) / 255.0 *
                                   static_cast<double>(proximity) +
                               static_cast<double>(kBaseFactor));
  if (t >= 2 && t <= 10) {
    f = static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(t - 1)));
  } else if (t > 10) {
    float f2 = f * f;
    float f4 = f2 * f2;
    float f8 = f4 * f4;
    float f10 = f8 * f2;
    f = static_cast<float>(static_cast<double>(f10) + static_cast<double>(t - 10));
  }
  double product = static_cast<double>(hit.score) * static_cast<double>(f) + 0.5;
  if (!(product >= 0.0)) return 0;  // NaN cannot arise from finite inputs; be safe
  if (product >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(product);
}

}  // namespace kerv
