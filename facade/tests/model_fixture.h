// A model loaded from a small document body, with the reads the command tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa::test {

class ModelFixture : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    ASSERT_TRUE(model.loadMasterSVG(svg(body)));
    model.masterSeedUnmarkedNids();
  }
  std::string mark(const char* id) { return by_id(model, id)->attr("data-fnwa-nid"); }
  std::size_t steps() { return model.master()->history.steps.size(); }
  std::string text() { return model.serializeMaster().value_or(""); }
  FNWASkiaModel model;
};

}  // namespace fenwa::test
