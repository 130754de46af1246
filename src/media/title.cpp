#include "media/title.h"

#include "app/run.h"
#include "render/render.h"

namespace tarn {

void ShowTitleLogo(Run& run) {
  run.con.Locate(1, 1, 0);
  // Rows 1-18: the art's lines are joined by CR LF; the cursor ends on row 20.
  RenderColorText(run, ArtData("titlelogo"), 0, 1);
  run.con.Put(13);
}

}  // namespace tarn
