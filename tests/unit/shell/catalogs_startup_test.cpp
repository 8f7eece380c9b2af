// Start-up and the catalogs: an item catalog that cannot be allocated is
// reported and the editor goes on with an empty one.

#include <gtest/gtest.h>

#include "mission/catalogs.h"
#include "shell/application.h"
#include "support/fake_host.h"
#include "support/fake_platform.h"
#include "support/sandbox.h"

namespace kav::shell {
namespace {

TEST(CatalogsStartup, AnItemCatalogTooLargeForThePoolIsReportedAndLeftEmpty) {
  test::Sandbox box;
  box.enter();
  // 140,000 definitions need more records than the 80 MiB pool holds.
  std::string huge;
  for (int i = 0; i < 140000; ++i) huge += "end\r\n";
  box.write("items.def", huge);
  box.write("weapon.def", "weapon WPN_AT4\r\nEND\r\n");
  test::FakePlatform fake;
  test::FakeHost host;
  Application app;
  ASSERT_TRUE(app.startup("", host));
  const auto texts = fake.messageTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Bad Strforge String (CANT_LOAD_ITEMS_DEF)"),
            texts.end());
  EXPECT_EQ(app.itemCatalog().count(), 0);
  EXPECT_EQ(app.itemCatalog().recordOfId(0), nullptr);
  EXPECT_EQ(&mission::catalog(), &app.itemCatalog());
  // The weapon catalog still loads after it.
  EXPECT_EQ(app.weaponCatalog().indexOfName("WPN_AT4"), 1);
  EXPECT_EQ(app.shutdown(), 0);
}

} // namespace
} // namespace kav::shell
