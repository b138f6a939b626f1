#!/usr/bin/python3
"""A 12-megapixel JPEG photograph to 256 colours, whole process: imagiro-cli
converting it to QIM beside ImageMagick's `convert FOTO.JPG -colors 256
FOTO.BMP`, with the PSNR of each result against the decoded photograph.

  bench/foto_a_qim.py IMAGIRO_CLI [FOTO.JPG]

Without FOTO.JPG, one is made from a photograph of the test suites, scaled
to 4000 × 3000 with Lanczos, with a little sensor-like noise, saved at
quality 92 with 4:2:0 (needs ImageMagick). Times are the median of 5 runs.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

FUENTE = "twelvemonkeys/os2/money-24bit-os2.bmp"
VECES = 5


def hacer_foto(dir):
    datos = os.environ.get("IMAGIRO_TESTDATA", os.path.join(os.path.dirname(__file__), "../../shared/testdata"))
    foto = os.path.join(dir, "FOTO.JPG")
    subprocess.run(["convert", os.path.join(datos, FUENTE), "-filter", "Lanczos", "-resize", "4000x3000!",
                    "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "92", "-sampling-factor", "2x2", foto],
                   check=True)
    return foto


def mediana(orden):
    tiempos = []
    for _ in range(VECES):
        t = time.perf_counter()
        subprocess.run(orden, check=True)
        tiempos.append(time.perf_counter() - t)
    return statistics.median(tiempos)


def qim_rgb(ruta):
    b = numpy.fromfile(ruta, dtype=numpy.uint8)
    ancho, alto = (int.from_bytes(b[i:i + 4].tobytes(), "little") for i in (6, 10))
    paleta = b[512:1280].reshape(256, 3)
    return paleta[b[1280:1280 + ancho * alto]].reshape(alto, ancho, 3)


def psnr(a, b):
    mse = numpy.mean((a.astype(numpy.float64) - b.astype(numpy.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * numpy.log10(255 * 255 / mse)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory(dir="/dev/shm" if os.path.isdir("/dev/shm") else None) as dir:
        foto = sys.argv[2] if len(sys.argv) > 2 else hacer_foto(dir)
        qim, bmp = os.path.join(dir, "FOTO.QIM"), os.path.join(dir, "FOTO.BMP")
        original = numpy.asarray(Image.open(foto).convert("RGB"))
        nuestro = mediana([cli, "convert", foto, qim])
        magick = mediana(["convert", foto, "-colors", "256", bmp])
        magick_1 = mediana(["convert", "-limit", "thread", "1", foto, "-colors", "256", bmp])
        p_nuestro = psnr(original, qim_rgb(qim))
        p_magick = psnr(original, numpy.asarray(Image.open(bmp).convert("RGB")))
        alto, ancho = original.shape[:2]
        print(f"{ancho} x {alto} ({ancho * alto / 1e6:.1f} MP), {os.path.getsize(foto)} bytes")
        print(f"imagiro-cli convert FOTO.JPG FOTO.QIM:             {nuestro * 1000:7.0f} ms  PSNR {p_nuestro:.2f} dB")
        print(f"convert FOTO.JPG -colors 256 FOTO.BMP:             {magick * 1000:7.0f} ms  PSNR {p_magick:.2f} dB")
        print(f"the same, one thread (-limit thread 1):            {magick_1 * 1000:7.0f} ms")
        bien = magick >= 2 * nuestro and p_nuestro >= p_magick
        print(f"ImageMagick / ours: {magick / nuestro:.2f} x (one thread {magick_1 / nuestro:.2f} x); "
              f"goal (2 x, PSNR no lower) {'met' if bien else 'MISSED'}")


if __name__ == "__main__":
    main()
