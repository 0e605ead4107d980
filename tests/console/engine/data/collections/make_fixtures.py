# Writes the collection record fixtures of this folder (run once; the files are kept in the tree).
import struct,os
D=os.path.dirname(os.path.abspath(__file__))
def ck(b,size=None):
    size=len(b) if size is None else size
    n=size//4
    s=sum(struct.unpack('>I',bytes(b[4*i:4*i+4]))[0] for i in range(n-1))&0xFFFFFFFF
    return (~s)&0xFFFFFFFF
def rec(size,version=0,variant=0,at=None,sumsize=None):
    b=bytearray(size)
    if size>=20:
        b[16:18]=struct.pack('>H',version); b[19]=variant
    return b
def seal(b,pos=None):
    if pos is None: pos=(len(b)&~3)-4
    b[pos:pos+4]=struct.pack('>I',ck(b,pos+4))
    return b
files={}
files['ineq_valid.bin']=seal(rec(56))
b=seal(rec(56)); v=struct.unpack('>I',b[52:56])[0]; b[52:56]=struct.pack('>I',(v+1)&0xFFFFFFFF); files['ineq_checksum_off_by_one.bin']=b
files['ineq_version_1.bin']=seal(rec(56,version=1))
files['ineq_version_ffff.bin']=seal(rec(56,version=0xFFFF))
files['ineq_size_54.bin']=seal(rec(54))
files['ineq_size_60.bin']=seal(rec(60))
files['ineq_size_12.bin']=seal(bytearray(12))
files['ineq_variant_1.bin']=seal(rec(56,variant=1))
b=rec(56); b[30]=41; files['ineq_q_out_of_range.bin']=seal(b)
files['setup_v0_zeros.bin']=seal(rec(1414,version=0))
# Checksum written at the version-0 checksum item (1404): with zeros behind it the last whole
# word (1408) checks as well; with an external converter setting behind it, it does not.
files['setup_v0_checksum_at_1404.bin']=seal(rec(1414,version=0),1404)
b=rec(1414,version=0); b[1410]=5; files['setup_v0_checksum_at_1404_then_data.bin']=seal(b,1404)
files['setup_v0_size_1416.bin']=seal(rec(1416,version=0))
files['setup_v1_size_1414.bin']=seal(rec(1414,version=1))
files['setup_v2.bin']=seal(rec(1416,version=2))
os.makedirs(D,exist_ok=True)
for n,b in files.items(): open(os.path.join(D,n),'wb').write(bytes(b))
print(len(files))
