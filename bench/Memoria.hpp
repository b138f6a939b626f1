// Peak memory of `imagiro-cli render` for the largest files, measured with
// /usr/bin/time -v, against the goal of the decoded size × 1.3 + 40 MB.
#pragma once

namespace imagiro::bench {

void MedirMemoria();

}  // namespace imagiro::bench
