#!/usr/bin/python3
"""Reading a 4096 x 4096 QIM into NumPy with imagiro, beside numpy.fromfile of
its pixel bytes: medians of paired runs, and their ratio.

    PYTHONPATH=build/bench/python bench/python/leer_qim.py
"""
import os
import statistics
import struct
import sys
import tempfile
import time

import numpy as np

import imagiro

LADO = 4096
RONDAS = 31


def main():
    carpeta = "/dev/shm" if os.path.isdir("/dev/shm") else tempfile.gettempdir()
    ruta = os.path.join(carpeta, "imagiro-bench-%d.qim" % os.getpid())
    cabecera = bytearray(512)
    cabecera[0:2] = b"QI"
    struct.pack_into("<iii", cabecera, 2, 1280, LADO, LADO)
    cabecera[14] = 8
    pixeles = (np.arange(LADO * LADO, dtype=np.uint32) * 2654435761 >> 24).astype(np.uint8)
    with open(ruta, "wb") as f:
        f.write(bytes(cabecera) + bytes(768) + pixeles.tobytes())
    try:
        nuestro, numpy_ = [], []
        for _ in range(RONDAS):
            t = time.perf_counter()
            a = imagiro.leer(ruta).indices
            nuestro.append(time.perf_counter() - t)
            t = time.perf_counter()
            b = np.fromfile(ruta, dtype=np.uint8, offset=1280).reshape(LADO, LADO)
            numpy_.append(time.perf_counter() - t)
            assert a.shape == b.shape
            del a, b
        m1, m2 = statistics.median(nuestro), statistics.median(numpy_)
        print("| QIM 4096² a NumPy | imagiro.leer %.1f ms | numpy.fromfile %.1f ms | %.2f × |"
              % (m1 * 1e3, m2 * 1e3, m1 / m2))
    finally:
        os.unlink(ruta)


if __name__ == "__main__":
    sys.exit(main())
