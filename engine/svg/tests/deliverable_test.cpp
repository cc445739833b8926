// The deliverable writer's pipeline, style passes, layer unwrapping, helpers and text face.
#include "svg/deliverable.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/reader.h"
#include "scene/writer.h"

namespace svgnorm {
namespace {

using svgscene::Node;

std::string run(std::string_view text, const DeliverableOptions& options) {
  svgscene::Document doc = svgscene::parse(text);
  write_deliverable_svg(doc.root, options);
  return svgscene::serialize(doc.root);
}

DeliverableOptions with_styling(DeliverableStyling styling) {
  DeliverableOptions o;
  o.styling = styling;
  return o;
}

// ---- Helpers ---------------------------------------------------------------------------------

TEST(DeliverableHelpers, NumberTokenLength) {
  struct Case {
    std::string_view text;
    std::size_t pos;
    std::size_t len;
  } cases[] = {
      {"5.", 0, 2},     {".5", 0, 2},      {"1e5", 0, 3}, {"1e", 0, 1},  {"+", 0, 0},
      {".", 0, 0},      {"-.5e-3x", 0, 6}, {"a12", 1, 2}, {"1E+", 0, 1}, {"+-1", 0, 0},
      {"12.5.5", 0, 4}, {"", 0, 0},        {"x", 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_token_length(c.text, c.pos), c.len) << c.text;
  }
}

TEST(DeliverableHelpers, ParseStyleAttribute) {
  std::vector<StyleDeclaration> out;
  ASSERT_TRUE(parse_style_attribute(" FILL : red ; stroke:url(\"a;b\") ;; ", out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "fill");
  EXPECT_EQ(out[0].value, "red");
  EXPECT_EQ(out[1].name, "stroke");
  EXPECT_EQ(out[1].value, "url(\"a;b\")");

  out.clear();
  ASSERT_TRUE(parse_style_attribute("font-family:'a;b';x:y(1;2)", out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, "'a;b'");
  EXPECT_EQ(out[1].value, "y(1;2)");

  for (std::string_view bad :
       {"fill:red/*x*/", "x:1;y", ":red", "fill:'red", "fill:url(#a", "fill:a)"}) {
    out.clear();
    EXPECT_FALSE(parse_style_attribute(bad, out)) << bad;
  }
  out.clear();
  EXPECT_TRUE(parse_style_attribute("  \t", out));
  EXPECT_TRUE(out.empty());
}

TEST(DeliverableHelpers, ImportantFlag) {
  struct Case {
    std::string_view text;
    bool important;
  } cases[] = {
      {"fill:red !important", true},   {"fill:red!IMPORTANT", true},
      {"fill:red ! important", false}, {"fill:red !important x", false},
      {"fill:!important", true},       {"fill:red", false},
  };
  for (const auto& c : cases) {
    std::vector<StyleDeclaration> out;
    ASSERT_TRUE(parse_style_attribute(c.text, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].important, c.important) << c.text;
    if (c.text.find('!') != std::string_view::npos) {
      EXPECT_NE(out[0].value.find('!'), std::string::npos) << "value keeps its marker";
    }
  }
}

TEST(DeliverableHelpers, SetAttrValueKeepsUntouchedSource) {
  svgscene::Document doc = svgscene::parse("<svg a='1'/>");
  Node& svg = doc.root.children[0];
  set_attr_value(svg.attrs[0], "1");
  EXPECT_FALSE(svg.attrs[0].rebuild);
  set_attr_value(svg.attrs[0], "it's \"x\"");
  EXPECT_TRUE(svg.attrs[0].rebuild);
  set_or_append_attr(svg, "b", "2");
  EXPECT_EQ(svgscene::serialize(doc.root), "<svg a='it&apos;s \"x\"' b=\"2\"/>");
}

// ---- Pipeline --------------------------------------------------------------------------------

TEST(DeliverableWriter, LeavesDocumentsWithoutLeadingSvgAlone) {
  const std::string text =
      "<metadata/><svg><rect style=\"fill:red\" x=\"1.2345\"/><!-- c --></svg>";
  DeliverableOptions o;
  o.styling = DeliverableStyling::presentation_attributes;
  o.decimals = 2;
  o.minify = true;
  o.strip_editor_data = true;
  EXPECT_EQ(run(text, o), text);
}

TEST(DeliverableWriter, StyleAttributeConversion) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"<svg><rect style=\"fill:red;stroke:blue\" x=\"1\"/></svg>",
       "<svg><rect x=\"1\" fill=\"red\" stroke=\"blue\"/></svg>"},
      {"<svg><rect style=\"fill:red !important;stroke:blue\"/></svg>",
       "<svg><rect style=\"fill:red !important\" stroke=\"blue\"/></svg>"},
      {"<svg><rect style=\"fill:\"/></svg>", "<svg><rect style=\"fill:\"/></svg>"},
      // A character reference cannot be carried into a rebuilt attribute.
      {"<svg><text style=\"font-family:A&#38;B;fill:red\"/></svg>",
       "<svg><text style=\"font-family:A&#38;B;fill:red\"/></svg>"},
      {"<svg><rect fill=\"blue\" style=\"fill:red\"/></svg>", "<svg><rect fill=\"red\"/></svg>"},
      {"<svg><rect style=\"x:1;y\"/></svg>", "<svg><rect style=\"x:1;y\"/></svg>"},
      {"<svg><rect style=\"fill:red/* c */\"/></svg>",
       "<svg><rect style=\"fill:red/* c */\"/></svg>"},
      {"<svg><rect style=\"transform:none; fill:red\"/></svg>",
       "<svg><rect style=\"transform:none\" fill=\"red\"/></svg>"},
      // A var() reference is not allowed in a presentation attribute.
      {"<svg><rect style=\"fill:VAR(--c);stroke:red\"/></svg>",
       "<svg><rect style=\"fill:VAR(--c)\" stroke=\"red\"/></svg>"},
      // A declaration that stays in the style keeps its rivals with it: the same property, or
      // a shorthand and its longhand, whose outcome depends on their order.
      {"<svg><text style=\"font:12px serif;font-size:20px;fill:red\"/></svg>",
       "<svg><text style=\"font:12px serif;font-size:20px\" fill=\"red\"/></svg>"},
      {"<svg><text style=\"text-decoration:underline;text-decoration-color:red\"/></svg>",
       "<svg><text style=\"text-decoration:underline;text-decoration-color:red\"/></svg>"},
      {"<svg><rect style=\"fill:red;fill:var(--c);stroke:red\"/></svg>",
       "<svg><rect style=\"fill:red;fill:var(--c)\" stroke=\"red\"/></svg>"},
      {"<svg><text style=\"font:12px serif !important;font-size:20px\"/></svg>",
       "<svg><text style=\"font:12px serif !important\" font-size=\"20px\"/></svg>"},
      // Prefixed elements keep their style; their children are converted.
      {"<svg><svg:rect style=\"fill:red\"><rect style=\"fill:red\"/></svg:rect></svg>",
       "<svg><svg:rect style=\"fill:red\"><rect fill=\"red\"/></svg:rect></svg>"},
      {"<svg><foreignObject><rect style=\"fill:red\"/></foreignObject></svg>",
       "<svg><foreignObject><rect style=\"fill:red\"/></foreignObject></svg>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.in, with_styling(DeliverableStyling::presentation_attributes)), c.out) << c.in;
  }
  EXPECT_EQ(run(cases[0].in, with_styling(DeliverableStyling::keep_style)), cases[0].in);
  // Values other than the three modes act as keep_style.
  EXPECT_EQ(run(cases[0].in, with_styling(static_cast<DeliverableStyling>(7))), cases[0].in);
}

TEST(DeliverableWriter, SheetPropertiesStayInStyle) {
  const std::string in =
      "<svg><style>rect{fill:green}</style><rect style=\"fill:red;stroke:blue\"/></svg>";
  EXPECT_EQ(run(in, with_styling(DeliverableStyling::presentation_attributes)),
            "<svg><style>rect{fill:green}</style><rect style=\"fill:red\" stroke=\"blue\"/></svg>");
  // A sheet rule for a shorthand or longhand of a property keeps its declaration in the style.
  EXPECT_EQ(run("<svg><style>text{font:12px serif}</style><text style=\"font-size:20px;fill:red\"/>"
                "</svg>",
                with_styling(DeliverableStyling::presentation_attributes)),
            "<svg><style>text{font:12px serif}</style><text style=\"font-size:20px\" fill=\"red\"/>"
            "</svg>");
  // With a sheet the class mode is the attribute mode.
  EXPECT_EQ(run(in, with_styling(DeliverableStyling::css_classes)),
            run(in, with_styling(DeliverableStyling::presentation_attributes)));
}

TEST(DeliverableWriter, SheetDetectionAndNames) {
  NameSet names;
  svgscene::Document doc = svgscene::parse(
      "<svg><style>a:hover { Fill : red } .x{stroke-width:2}</style>"
      "<style><![CDATA[]]></style><style>  </style></svg>");
  EXPECT_TRUE(has_style_sheet_text(doc.root));
  collect_sheet_property_names(doc.root, names);
  EXPECT_EQ(names, (NameSet{"a", "fill", "stroke-width"}));

  EXPECT_FALSE(has_style_sheet_text(svgscene::parse("<svg><style> \n</style></svg>").root));
  EXPECT_TRUE(has_style_sheet_text(svgscene::parse("<svg><style><![CDATA[]]></style></svg>").root));
}

TEST(DeliverableWriter, BlankSheetStillRunsClassMode) {
  const std::string in = "<svg><style> </style><rect fill=\"red\"/><rect fill=\"red\"/></svg>";
  const std::string out = run(in, with_styling(DeliverableStyling::css_classes));
  EXPECT_NE(out.find("class="), std::string::npos) << out;
}

TEST(DeliverableWriter, PointerEventsInheritGoesWhenStripping) {
  DeliverableOptions o;
  o.strip_editor_data = true;
  EXPECT_EQ(run("<svg><rect style=\"pointer-events:INHERIT;fill:red\"/></svg>", o),
            "<svg><rect style=\"fill:red\"/></svg>");
  EXPECT_EQ(run("<svg><rect style=\"pointer-events:inherit\" x=\"1\"/></svg>", o),
            "<svg><rect x=\"1\"/></svg>");
  EXPECT_EQ(run("<svg><rect style=\"  \"/></svg>", o), "<svg><rect/></svg>");
  // Untouched when nothing is dropped, and without stripping.
  EXPECT_EQ(run("<svg><rect style=\"fill: red\"/></svg>", o),
            "<svg><rect style=\"fill: red\"/></svg>");
  EXPECT_EQ(run("<svg><rect style=\"pointer-events:inherit\"/></svg>", DeliverableOptions{}),
            "<svg><rect style=\"pointer-events:inherit\"/></svg>");
}

// ---- Layer unwrapping ------------------------------------------------------------------------

struct LayerDoc {
  svgscene::Document doc;
  std::uint64_t layer = 0;
};

LayerDoc layer_doc(std::string_view text) {
  LayerDoc d{svgscene::parse(text), 0};
  d.layer = find_svg_element(d.doc.root)->children[0].nid;
  return d;
}

TEST(DeliverableWriter, UnwrapsBareLayerGroups) {
  DeliverableOptions o;
  o.strip_editor_data = true;
  {
    LayerDoc d = layer_doc("<svg><g>\n  <rect/>\n</g></svg>");
    o.layer_nids = {d.layer};
    write_deliverable_svg(d.doc.root, o);
    EXPECT_EQ(svgscene::serialize(d.doc.root), "<svg><rect/></svg>");
  }
  {
    LayerDoc d = layer_doc("<svg><g id=\"L\"> <rect/> </g></svg>");
    o.layer_nids = {d.layer};
    write_deliverable_svg(d.doc.root, o);
    EXPECT_EQ(svgscene::serialize(d.doc.root), "<svg><g id=\"L\"> <rect/> </g></svg>");
  }
  {
    LayerDoc d = layer_doc("<svg><g> <rect/> </g></svg>");
    o.layer_nids = {};  // a g that is not a layer stays
    write_deliverable_svg(d.doc.root, o);
    EXPECT_EQ(svgscene::serialize(d.doc.root), "<svg><g> <rect/> </g></svg>");
  }
  {
    // Without stripping editor data nothing is unwrapped.
    LayerDoc d = layer_doc("<svg><g> <rect/> </g></svg>");
    DeliverableOptions keep;
    keep.layer_nids = {d.layer};
    write_deliverable_svg(d.doc.root, keep);
    EXPECT_EQ(svgscene::serialize(d.doc.root), "<svg><g> <rect/> </g></svg>");
  }
  {
    // With a sheet, selectors may depend on the group: it stays.
    LayerDoc d = layer_doc("<svg><g> <rect/> </g><style>g>rect{fill:red}</style></svg>");
    o.layer_nids = {d.layer};
    write_deliverable_svg(d.doc.root, o);
    EXPECT_EQ(svgscene::serialize(d.doc.root),
              "<svg><g> <rect/> </g><style>g>rect{fill:red}</style></svg>");
  }
}

TEST(DeliverableWriter, MinifyDropsUnusedLayerIdThenUnwraps) {
  for (bool minify : {true, false}) {
    LayerDoc d = layer_doc("<svg><g id=\"L\"> <rect/> </g></svg>");
    DeliverableOptions o;
    o.strip_editor_data = true;
    o.minify = minify;
    o.layer_nids = {d.layer};
    write_deliverable_svg(d.doc.root, o);
    EXPECT_EQ(svgscene::serialize(d.doc.root),
              minify ? "<svg><rect/></svg>" : "<svg><g id=\"L\"> <rect/> </g></svg>");
  }
}

TEST(DeliverableWriter, DecimalsClampAndOff) {
  const std::string in = "<svg><rect x=\"1.123456789\"/></svg>";
  for (int d : {0, -3}) {
    DeliverableOptions o;
    o.decimals = d;
    EXPECT_EQ(run(in, o), in);
  }
  DeliverableOptions ten;
  ten.decimals = 10;
  DeliverableOptions six;
  six.decimals = 6;
  EXPECT_EQ(run(in, ten), "<svg><rect x=\"1.123457\"/></svg>");
  EXPECT_EQ(run(in, ten), run(in, six));
}

TEST(DeliverableWriter, FullMinifiedPipeline) {
  const std::string in =
      "<?xml version=\"1.0\"?>\n<!-- editor -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
      "  <g id=\"unused\" style=\"fill:#000;stroke-linecap:butt\">\n"
      "    <path  d=\"M 10.123 20.456 l 5.5 5.5 z\"   opacity=\"1.0\" />\n"
      "  </g>\n"
      "</svg>\n";
  DeliverableOptions o;
  o.decimals = 1;
  o.minify = true;
  o.strip_editor_data = true;
  o.styling = DeliverableStyling::presentation_attributes;
  EXPECT_EQ(run(in, o),
            "<?xml version=\"1.0\"?>"
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><g fill=\"#000\">"
            "<path d=\"M10.1 20.5l5.5 5.5z\"/></g></svg>");
}

// ---- Preparing a copy ------------------------------------------------------------------------

TEST(DeliverableText, StripsEditorData) {
  const std::string in =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" xmlns:fnwa=\"urn:fnwa\" "
      "fnwa:version=\"3\">"
      "<metadata><fnwa:artboards><fnwa:artboard/></fnwa:artboards></metadata>"
      "<g class=\"layer x\" data-fnwa-color=\"#f00\"><se:title>Layer 1</se:title>"
      "<rect se:flag=\"1\" data-fnwa-locked=\"true\" data-other=\"2\"/></g>"
      "<g id=\"fnwa_guides_layer\"><title>Guides</title><line/></g>"
      "</svg>";
  DeliverableOptions o;
  o.strip_editor_data = true;
  EXPECT_EQ(deliverable_svg_text(in, o),
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata></metadata>"
            "<g class=\"x\"><rect data-other=\"2\"/></g></svg>");

  // With editor data only the guides layer goes.
  o.strip_editor_data = false;
  const std::string kept = deliverable_svg_text(in, o);
  EXPECT_EQ(kept.find("fnwa_guides_layer"), std::string::npos);
  EXPECT_NE(kept.find("se:title"), std::string::npos);
  EXPECT_NE(kept.find("xmlns:fnwa"), std::string::npos);
}

TEST(DeliverableText, UnwrapsTitledLayers) {
  const std::string in =
      "<svg>\n <g><title>Layer 1</title>\n  <rect/>\n </g>\n <g><rect/></g>\n</svg>";
  DeliverableOptions o;
  o.strip_editor_data = true;
  // The first group is a layer (it has a title); the second is not.
  EXPECT_EQ(deliverable_svg_text(in, o), "<svg>\n <rect/>\n <g><rect/></g>\n</svg>");
}

TEST(DeliverableText, DeepDocumentsDoNotOverflow) {
  std::string in = "<svg>";
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) in += "<g style=\"fill:red\" opacity=\"1\">";
  for (int i = 0; i < kDepth; ++i) in += "</g>";
  in += "</svg>";
  DeliverableOptions o;
  o.decimals = 2;
  o.minify = true;
  o.strip_editor_data = true;
  o.styling = DeliverableStyling::css_classes;
  const std::string out = deliverable_svg_text(in, o);
  // Children restating the outer group's fill lose it; opacity 1 goes everywhere.
  EXPECT_TRUE(out.starts_with("<svg><g fill=\"red\"><g><g><g>"));
  EXPECT_TRUE(out.ends_with("</g></g></g></svg>"));
}

}  // namespace
}  // namespace svgnorm
