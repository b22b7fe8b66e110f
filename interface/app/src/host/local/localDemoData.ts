import type { LocalCase, LocalFileManifestItem, ScanResult } from '../localRecords.ts';

// Demonstration data of browser mode. Every party is fictitious; no real person is named.

const DEMO_ROOT = '/演示/在办案件';

export function demoScanResult(): ScanResult {
  return {
    rootPath: DEMO_ROOT,
    scannedFolders: 12,
    scannedFiles: 156,
    elapsedMs: 618,
    candidates: [
      {
        id: '3f6b2c1e-8d4a-4b7e-9c21-5a0e7d9f1b01',
        sourcePath: `${DEMO_ROOT}/（2024）沪0105民初1234号 星河科技诉云帆贸易 买卖合同纠纷`,
        folderName: '（2024）沪0105民初1234号 星河科技诉云帆贸易 买卖合同纠纷',
        suggestedName: '星河科技有限公司诉云帆贸易有限公司买卖合同纠纷',
        caseNumber: '（2024）沪0105民初1234号',
        role: '原告代理',
        stage: '一审',
        fileCount: 58,
        totalBytes: 48_213_760,
        latestModified: 1_717_200_000,
        confidence: 92,
        status: 'ready',
        selected: true,
        sampleFiles: ['起诉状.docx', '证据目录.pdf', '买卖合同.pdf', '送货单.pdf', '律师函.docx'],
        reasons: ['文件夹名含案号', '文件夹名含“诉”，判断为原告一方', '含起诉状与证据目录'],
      },
      {
        id: '3f6b2c1e-8d4a-4b7e-9c21-5a0e7d9f1b02',
        sourcePath: `${DEMO_ROOT}/青石建设 执行案`,
        folderName: '青石建设 执行案',
        suggestedName: '青石建设工程有限公司执行案',
        caseNumber: null,
        role: '原告代理',
        stage: '执行',
        fileCount: 41,
        totalBytes: 23_552_000,
        latestModified: 1_716_000_000,
        confidence: 84,
        status: 'ready',
        selected: true,
        sampleFiles: ['执行申请书.docx', '判决书.pdf', '财产线索.pdf'],
        reasons: ['含执行申请书', '文件夹名含“执行”'],
      },
      {
        id: '3f6b2c1e-8d4a-4b7e-9c21-5a0e7d9f1b03',
        sourcePath: `${DEMO_ROOT}/劳动争议-某餐饮公司`,
        folderName: '劳动争议-某餐饮公司',
        suggestedName: '某餐饮管理有限公司劳动争议',
        caseNumber: null,
        role: '待确认',
        stage: '材料整理',
        fileCount: 39,
        totalBytes: 9_830_400,
        latestModified: 1_714_500_000,
        confidence: 61,
        status: 'review',
        selected: true,
        sampleFiles: ['劳动合同.pdf', '工资流水.pdf', '仲裁申请书（草稿）.docx'],
        reasons: ['含劳动合同与工资流水', '未能判断代理角色'],
      },
      {
        id: '3f6b2c1e-8d4a-4b7e-9c21-5a0e7d9f1b04',
        sourcePath: `${DEMO_ROOT}/所内模板与资料`,
        folderName: '所内模板与资料',
        suggestedName: '所内模板与资料',
        caseNumber: null,
        role: '待确认',
        stage: '材料整理',
        fileCount: 18,
        totalBytes: 2_150_400,
        latestModified: 1_700_000_000,
        confidence: 28,
        status: 'excluded',
        selected: false,
        sampleFiles: ['委托代理合同模板.docx', '收费标准.pdf'],
        reasons: ['文件夹名像资料库而非案件', '没有诉讼文书'],
      },
    ],
  };
}

export function demoLocalCase(): LocalCase {
  return {
    id: '7c1d9e40-2b5f-4a8c-8e13-6d2f0a4b9c01',
    name: '海岳物流有限公司运输合同纠纷',
    role: '被告代理',
    stage: '一审',
    sourcePath: `${DEMO_ROOT}/海岳物流 运输合同纠纷`,
    fileCount: 23,
    latestModified: 1_715_000_000,
    createdAt: 1_715_100_000,
    cloudCaseId: null,
    syncStatus: 'pending',
  };
}

const WORD = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

export function demoCaseFiles(): LocalFileManifestItem[] {
  return [
    {
      clientFileId: '5b4bbf6110b0bc2882aa9c7758b7832d49b3522ea3a3fde40bee17f6c1265b69',
      name: '起诉状（草稿）.docx',
      relativePath: '起诉状（草稿）.docx',
      mimeType: WORD,
      sizeBytes: '48213',
      modifiedAt: 1_717_200_000,
    },
    {
      clientFileId: '4fca4d132c3f5c05d698d1b194c69caf4a898bf7d52eb81d7ae838228d51cd72',
      name: '劳动合同.pdf',
      relativePath: '证据材料/劳动合同.pdf',
      mimeType: 'application/pdf',
      sizeBytes: '1204883',
      modifiedAt: 1_716_900_000,
    },
    {
      clientFileId: 'b30ff8e5fd3e7205d7f6c653b85f2067c19b5bca6c05fa152c9def4bb1137c86',
      name: '工资流水.pdf',
      relativePath: '证据材料/工资流水.pdf',
      mimeType: 'application/pdf',
      sizeBytes: '356120',
      modifiedAt: 1_716_800_000,
    },
  ];
}
