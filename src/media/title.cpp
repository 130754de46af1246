#include "media/title.h"

#include "pc/pc.h"
#include "render/render.h"

namespace tarn {

void ShowTitleLogo(Pc& pc) {
  pc.con.Locate(1, 1, 0);
  // Rows 1-18: the art's lines are joined by CR LF; the cursor ends on row 20.
  RenderColorText(pc, ArtData("titlelogo"), 0, 1);
  pc.con.Put(13);
}

}  // namespace tarn
