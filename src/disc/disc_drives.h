#pragma once
// Discs for the DOS file services: drives of ISO 9660 images, CUE sheets and
// CD devices, what DOSBox takes for a CD image, and the labels of mounted
// block devices (libiso9660, libcdio, libblkid). A program that reads discs
// calls UseDiscDrives once at start-up, before its first DosFs.
namespace tarn {

void UseDiscDrives();

}  // namespace tarn
